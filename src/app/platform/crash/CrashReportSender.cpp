// SPDX-License-Identifier: MIT
#include "platform/crash/CrashReportSender.h"

#include "platform/crash/CrashHandler.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUuid>

#include <csignal>
#include <cstdlib>
#include <cxxabi.h>

namespace kavex {

namespace {

// Turns the crash reports found in a folder into Sentry envelopes and uploads them one after
// another. sendPending() prunes the folder, queues the paths and calls _sendNext(), which posts
// one report and is called again when the reply has finished; an empty queue ends the run with
// finished(). envelope() parses the text that the crash handler wrote and builds the request body
// from it. A queued file is deleted after a 2xx reply and otherwise stays in the folder, where a
// later run finds it again.
Q_LOGGING_CATEGORY(lcCrash, "kavex.crash")

QString signalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return QStringLiteral("SIGSEGV");
    case SIGBUS:
        return QStringLiteral("SIGBUS");
    case SIGFPE:
        return QStringLiteral("SIGFPE");
    case SIGILL:
        return QStringLiteral("SIGILL");
    case SIGABRT:
        return QStringLiteral("SIGABRT");
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}

QString signalMeaning(int signal) {
    switch (signal) {
    case SIGSEGV:
        return QStringLiteral("Segmentation fault");
    case SIGBUS:
        return QStringLiteral("Bus error");
    case SIGFPE:
        return QStringLiteral("Floating-point exception");
    case SIGILL:
        return QStringLiteral("Illegal instruction");
    case SIGABRT:
        return QStringLiteral("Aborted");
    default:
        return QStringLiteral("Fatal signal");
    }
}

// A symbol that is not a mangled C++ name, such as main, gives a non-zero status and is returned
// as it is. __cxa_demangle allocates its result with malloc, hence free, which also accepts null.
QString demangled(const QString& symbol) {
    int status = 0;
    char* plain = abi::__cxa_demangle(symbol.toLatin1().constData(), nullptr, nullptr, &status);
    const QString result = status == 0 && plain ? QString::fromLatin1(plain) : symbol;
    std::free(plain);
    return result;
}

// "module(symbol+0x1a)[0x7f…]": the module only by its file name, since a full path may
// name the user's home folder.
QJsonObject frame(const QString& line) {
    // The groups are the module, the symbol with its offset, and the address; the part in
    // parentheses may be absent. /usr/lib/libfoo.so(_Z3runv+0x1a)[0x7f12] gives package libfoo.so,
    // function run() and instruction_addr 0x7f12.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(.*?)(?:\(([^)]*)\))?\s*\[(0x[0-9a-fA-F]+)\]\s*$)"));
    const QRegularExpressionMatch match = pattern.match(line);
    // The empty object tells envelope() to leave the line out.
    if (!match.hasMatch()) {
        return {};
    }
    QJsonObject result{{QStringLiteral("instruction_addr"), match.captured(3)}};
    const QString module = match.captured(1).section(QLatin1Char('/'), -1);
    if (!module.isEmpty()) {
        result.insert(QStringLiteral("package"), module);
    }
    // For (+0x1a) nothing stands before the plus, so the frame goes without a function name.
    const QString symbol = match.captured(2).section(QLatin1Char('+'), 0, 0);
    if (!symbol.isEmpty()) {
        result.insert(QStringLiteral("function"), demangled(symbol));
    }
    return result;
}

} // namespace

CrashReportSender::CrashReportSender(CrashDsn dsn, QString folder, QString version, QObject* parent)
    : QObject(parent)
    , _dsn(std::move(dsn))
    , _folder(std::move(folder))
    , _version(std::move(version)) {}

// Reads lines of a key, a space and a value up to the line "frames"; after it each line is tried
// as a stack frame. Unknown keys, among them the opening kavex-crash line, are skipped. Missing
// keys keep the defaults set here: empty texts, signal 0 and the time passed as now.
QByteArray CrashReportSender::envelope(const QByteArray& report, const QString& eventId,
                                       const QDateTime& now) {
    QString version;
    QString platform;
    int signal = 0;
    qint64 time = now.toSecsSinceEpoch();
    QJsonArray frames;
    bool inFrames = false;
    for (const QByteArray& raw : report.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty()) {
            continue;
        }
        if (inFrames) {
            if (const QJsonObject f = frame(line); !f.isEmpty()) {
                frames.prepend(f); // the endpoint lists the outermost call first
            }
            continue;
        }
        const QString key = line.section(QLatin1Char(' '), 0, 0);
        // Takes everything after the first space, so a value may itself contain spaces.
        const QString value = line.section(QLatin1Char(' '), 1);
        if (key == u"frames") {
            inFrames = true;
        } else if (key == u"version") {
            version = value;
        } else if (key == u"platform") {
            platform = value;
        } else if (key == u"signal") {
            signal = value.toInt();
        } else if (key == u"time") {
            time = value.toLongLong();
        }
    }
    const QJsonObject exception{
        {QStringLiteral("type"), signalName(signal)},
        {QStringLiteral("value"), signalMeaning(signal)},
        {QStringLiteral("mechanism"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("signalhandler")},
                     {QStringLiteral("handled"), false}}},
        {QStringLiteral("stacktrace"), QJsonObject{{QStringLiteral("frames"), frames}}},
    };
    const QJsonObject event{
        {QStringLiteral("event_id"), eventId},
        {QStringLiteral("timestamp"), double(time)},
        {QStringLiteral("platform"), QStringLiteral("native")},
        {QStringLiteral("level"), QStringLiteral("fatal")},
        {QStringLiteral("release"), QStringLiteral("kavex@") + version},
        {QStringLiteral("contexts"),
         QJsonObject{{QStringLiteral("os"), QJsonObject{{QStringLiteral("name"), platform}}}}},
        {QStringLiteral("exception"),
         QJsonObject{{QStringLiteral("values"), QJsonArray{exception}}}},
    };
    // Serialised once and kept, because the item header states the length in bytes and exactly
    // these bytes must follow it.
    const QByteArray payload = QJsonDocument(event).toJson(QJsonDocument::Compact);
    const QJsonObject header{{QStringLiteral("event_id"), eventId},
                             {QStringLiteral("sent_at"), now.toUTC().toString(Qt::ISODateWithMs)}};
    const QJsonObject item{{QStringLiteral("type"), QStringLiteral("event")},
                           {QStringLiteral("content_type"), QStringLiteral("application/json")},
                           {QStringLiteral("length"), payload.size()}};
    // Compact JSON holds no raw line breaks, so each newline here ends exactly one part: envelope
    // header, item header, payload.
    return QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n' +
           QJsonDocument(item).toJson(QJsonDocument::Compact) + '\n' + payload + '\n';
}

// When no report is left to send, finished() is emitted before this returns, so it must be
// connected beforehand.
void CrashReportSender::sendPending() {
    QDir dir(_folder);
    // Time sorts the newest first and Reversed turns that round, so first() is the oldest report.
    // The pruning loop relies on it: it removes from the old end, and once first() is recent
    // enough, so are all the reports after it.
    QFileInfoList reports =
        dir.entryInfoList({QStringLiteral("*") + QLatin1String(CrashHandler::kReportSuffix)},
                          QDir::Files, QDir::Time | QDir::Reversed);
    const QDateTime oldest = QDateTime::currentDateTime().addDays(-kMaxReportAgeDays);
    // Reports that piled up or grew stale are dropped rather than sent years later.
    while (!reports.isEmpty() &&
           (reports.size() > kMaxReportsPerStart || reports.first().lastModified() < oldest)) {
        QFile::remove(reports.takeFirst().filePath());
    }
    for (const QFileInfo& report : reports) {
        _queue.append(report.filePath());
    }
    _sendNext();
}

void CrashReportSender::_sendNext() {
    if (_queue.isEmpty()) {
        emit finished(_delivered, _kept);
        return;
    }
    const QString path = _queue.takeFirst();
    QFile file(path);
    // An unreadable file counts as kept, and the queue moves on without a request.
    if (!file.open(QIODevice::ReadOnly)) {
        ++_kept;
        _sendNext();
        return;
    }
    // The size limit may cut a long report. A frame line that loses its closing bracket this way
    // no longer matches the pattern and is left out.
    const QByteArray report = file.read(kMaxReportBytes);
    file.close();
    QNetworkRequest request(_dsn.envelopeUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-sentry-envelope"));
    request.setRawHeader("X-Sentry-Auth",
                         "Sentry sentry_version=7, sentry_key=" + _dsn.key.toUtf8() +
                             ", sentry_client=kavex/" + _version.toUtf8());
    // The next report starts only when this reply finishes, so a stalled transfer without a
    // timeout would hold up the whole queue.
    request.setTransferTimeout(15'000);
    const QString eventId = QUuid::createUuid().toString(QUuid::Id128);
    QNetworkReply* reply =
        _network.post(request, envelope(report, eventId, QDateTime::currentDateTimeUtc()));
    connect(reply, &QNetworkReply::finished, this, [this, reply, path] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Without an HTTP response the status attribute is unset and reads as 0, which also counts
        // as not delivered.
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            QFile::remove(path);
            ++_delivered;
        } else {
            qCDebug(lcCrash) << "crash report not delivered:" << reply->errorString();
            // The path is not queued again, so an endpoint that keeps refusing cannot make this
            // run go on for ever.
            ++_kept;
        }
        _sendNext();
    });
}

} // namespace kavex
