// SPDX-License-Identifier: MIT
#include "platform/crash/CrashDsn.h"
#include "platform/crash/CrashHandler.h"
#include "platform/crash/CrashReportSender.h"
#include "platform/crash/CrashReporting.h"
#include "support/FakeBackend.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace kavex;
using kavex::test::FakeBackend;

namespace {

const QByteArray kReport =
    "kavex-crash 1\n"
    "version 1.2.3\n"
    "platform Debian GNU/Linux 12 (linux 6.1, x86_64)\n"
    "signal 11\n"
    "time 1734760000\n"
    "frames\n"
    "/home/someone/kavex/libKavexApp.so(_ZN5kavex3fooEv+0x1a)[0x7f0000001000]\n"
    "/usr/lib/libc.so.6(+0x2a)[0x7f0000002000]\n";

// Gives bare file names, so callers join them to the folder again before opening one.
QStringList reportsIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.crash")}, QDir::Files);
}

} // namespace

// Signal handlers belong to the whole process, so a test here either installs them in a forked
// child or removes them again. Tests that write reports each use their own temporary folder, so
// one test's reports are not counted by another.
class TestCrashReports : public QObject {
    Q_OBJECT
private slots:
    // An empty url marks a row that parse must reject; the key column is not compared for such
    // rows.
    void anAddressNamesItsEnvelopeEndpointAndKey_data() {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << "https://abc123@crash.example.org/42"
                               << "https://crash.example.org/api/42/envelope/"
                               << "abc123";
        // The last path segment is the project and whatever precedes it stays in front of "api":
        // /sub/7 becomes /sub/api/7/envelope/, with port 8443 kept.
        QTest::newRow("port and path prefix")
            << "https://k@crash.example.org:8443/sub/7"
            << "https://crash.example.org:8443/sub/api/7/envelope/"
            << "k";
        QTest::newRow("no key") << "https://crash.example.org/42"
                                << ""
                                << "";
        QTest::newRow("no project") << "https://k@crash.example.org/"
                                    << ""
                                    << "";
    }
    void anAddressNamesItsEnvelopeEndpointAndKey() {
        QFETCH(QString, dsn);
        QFETCH(QString, url);
        QFETCH(QString, key);
        const std::optional<CrashDsn> parsed = CrashDsn::parse(dsn);
        // Checks acceptance and rejection in one comparison. The condition below is still needed,
        // because rejected rows pass this line with nothing to dereference.
        QCOMPARE(parsed.has_value(), !url.isEmpty());
        if (parsed) {
            QCOMPARE(parsed->envelopeUrl.toString(), url);
            QCOMPARE(parsed->key, key);
        }
    }

    // The crash has to happen in a forked child, since it ends the process. The parent then reads
    // the exit status and the report the child left in the shared folder.
    void aCrashLeavesAReportWithTheSignalAndABacktrace() {
        QTemporaryDir dir;
        const pid_t child = ::fork();
        if (child == 0) {
            // If install fails or raise returns, the child reaches _exit(3), which the parent sees
            // as an ordinary exit and fails on WIFSIGNALED. _exit also skips destructors, so the
            // child does not delete the folder the parent is about to read.
            if (CrashHandler::install(dir.path(), QStringLiteral("9.9.9"),
                                      QStringLiteral("Test OS"))) {
                ::raise(SIGSEGV);
            }
            ::_exit(3);
        }
        // A failed fork gives -1, and waitpid(-1) would wait for any child instead.
        QVERIFY(child > 0);
        int status = 0;
        // Blocks until the child has ended, so the report is no longer being written when it is
        // read below.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status)); // it still dies of the signal itself
        QCOMPARE(WTERMSIG(status), SIGSEGV);

        const QStringList reports = reportsIn(dir.path());
        QCOMPARE(reports.size(), 1);
        QFile file(dir.filePath(reports.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Masks out everything but the group and other read bits, which must both be clear.
        QCOMPARE(file.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        const QByteArray report = file.readAll();
        QVERIFY(report.startsWith("kavex-crash 1\nversion 9.9.9\nplatform Test OS\nsignal 11\n"));
        // Skips the marker itself: "frames\n" is 7 bytes long.
        const QByteArray frames = report.mid(report.indexOf("frames\n") + 7);
        QVERIFY2(frames.count('\n') >= 2, report.constData());
        QVERIFY(frames.contains("[0x"));
    }

    void theEnvelopeCarriesOneEventWithoutPaths() {
        const QByteArray envelope =
            CrashReportSender::envelope(kReport, QStringLiteral("0123456789abcdef0123456789abcdef"),
                                        QDateTime::fromSecsSinceEpoch(1734760100, Qt::UTC));
        // Splitting on line breaks works because breaks inside JSON strings are escaped, so a raw
        // one can only end a line.
        const QList<QByteArray> lines = envelope.split('\n');
        QCOMPARE(lines.size(), 4); // header, item header, event, and the closing line break
        const QJsonObject header = QJsonDocument::fromJson(lines[0]).object();
        QCOMPARE(header.value(u"event_id").toString(), u"0123456789abcdef0123456789abcdef"_qs);
        const QJsonObject item = QJsonDocument::fromJson(lines[1]).object();
        QCOMPARE(item.value(u"type").toString(), u"event"_qs);
        // The length counts the bytes of the event line without its closing break.
        QCOMPARE(item.value(u"length").toInt(), lines[2].size());
        const QJsonObject event = QJsonDocument::fromJson(lines[2]).object();
        QCOMPARE(event.value(u"level").toString(), u"fatal"_qs);
        QCOMPARE(event.value(u"release").toString(), u"kavex@1.2.3"_qs);
        // This is the report's own time line, not the 1734760100 passed to envelope(), which is
        // 100 seconds later.
        QCOMPARE(event.value(u"timestamp").toDouble(), 1734760000.0);
        const QJsonObject exception =
            event.value(u"exception").toObject().value(u"values").toArray().at(0).toObject();
        QCOMPARE(exception.value(u"type").toString(), u"SIGSEGV"_qs);
        const QJsonArray frames =
            exception.value(u"stacktrace").toObject().value(u"frames").toArray();
        // The report lists the innermost frame first, so the order is reversed: its first line
        // ends up at index 1.
        QCOMPARE(frames.size(), 2);
        // Outermost call first; the innermost is the crashing function, demangled.
        QCOMPARE(frames.at(1).toObject().value(u"function").toString(), u"kavex::foo()"_qs);
        QCOMPARE(frames.at(1).toObject().value(u"package").toString(), u"libKavexApp.so"_qs);
        QCOMPARE(frames.at(1).toObject().value(u"instruction_addr").toString(),
                 u"0x7f0000001000"_qs);
        // Searches the raw envelope, so a path copied into any field or header fails the test.
        QVERIFY(!envelope.contains("/home/someone"));
    }

    // Status 200 must remove the report; 503 must leave it in the folder.
    void reportsOfEarlierRunsAreSentOnceAndKeptWhenRefused_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("taken") << 200;
        QTest::newRow("refused") << 503;
    }
    void reportsOfEarlierRunsAreSentOnceAndKeptWhenRefused() {
        QFETCH(int, status);
        QTemporaryDir dir;
        QFile report(dir.filePath(u"1-2.crash"_qs));
        QVERIFY(report.open(QIODevice::WriteOnly));
        report.write(kReport);
        // Closing flushes the buffered text, so start() finds a complete report.
        report.close();

        FakeBackend backend;
        backend.on("POST", u"/api/42/envelope/"_qs,
                   [status](const auto&) { return FakeBackend::json("{}", status); });
        const QString dsn =
            backend.baseUrl().replace(u"http://"_qs, u"http://pubkey@"_qs) + QStringLiteral("/42");
        std::shared_ptr<CrashReportSender> sender =
            CrashReporting::start(dsn, dir.path(), QStringLiteral("1.2.3"));
        // Done before the checks, because a failing one returns at once and would leave the
        // handler pointing at a deleted folder.
        CrashHandler::uninstall();
        QVERIFY(sender);
        QSignalSpy finished(sender.get(), &CrashReportSender::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(backend.requests.size(), 1);
        const FakeBackend::Request& sent = backend.requests[0];
        QByteArray auth;
        QByteArray type;
        // HTTP header names ignore case, so they are matched that way.
        for (const auto& [name, value] : sent.headers) {
            if (name.compare("x-sentry-auth", Qt::CaseInsensitive) == 0) {
                auth = value;
            } else if (name.compare("content-type", Qt::CaseInsensitive) == 0) {
                type = value;
            }
        }
        QVERIFY2(auth.startsWith("Sentry sentry_version=7, sentry_key=pubkey"), auth.constData());
        QCOMPARE(type, QByteArray("application/x-sentry-envelope"));
        QVERIFY(sent.body.contains("\"SIGSEGV\""));
        QCOMPARE(reportsIn(dir.path()).size(), status == 200 ? 0 : 1);
    }

    // A report is already waiting, so this also shows that an empty address leaves it untouched.
    void anEmptyAddressWritesAndSendsNothing() {
        QTemporaryDir dir;
        QFile report(dir.filePath(u"1-2.crash"_qs));
        QVERIFY(report.open(QIODevice::WriteOnly));
        report.write(kReport);
        report.close();
        QVERIFY(!CrashReporting::start(QString(), dir.path(), QStringLiteral("1.2.3")));
        QCOMPARE(reportsIn(dir.path()).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCrashReports)
#include "tst_crashreports.moc"
