// SPDX-License-Identifier: MIT
#include "app/Log.h"

#include <QDateTime>
#include <QJsonDocument>

#include <atomic>
#include <cstdio>

namespace kavex::server::log {

namespace {

// Turns each event into one compact JSON object and writes it to stderr as a line. info() and
// warning() consult quietLog first, while error() goes straight to write(), so setQuiet() cannot
// hold it back.
std::atomic_bool quietLog{false};

QString& instanceName() {
    static QString name;
    return name;
}

void write(const char* level, const QString& event, QJsonObject fields) {
    // insert() replaces an existing key, so a caller's own ts, level or event field gives way to
    // the values set here.
    fields.insert(QStringLiteral("ts"),
                  QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    fields.insert(QStringLiteral("level"), QString::fromLatin1(level));
    fields.insert(QStringLiteral("event"), event);
    if (!instanceName().isEmpty()) {
        fields.insert(QStringLiteral("instance"), instanceName());
    }
    // Compact output escapes line breaks inside strings, so the appended one is the only one in
    // the entry.
    const QByteArray line = QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void info(const QString& event, QJsonObject fields) {
    if (!quietLog) {
        write("info", event, std::move(fields));
    }
}

void warning(const QString& event, QJsonObject fields) {
    if (!quietLog) {
        write("warning", event, std::move(fields));
    }
}

void error(const QString& event, QJsonObject fields) {
    write("error", event, std::move(fields));
}

void setInstance(const QString& name) {
    instanceName() = name;
}

void setQuiet(bool quiet) {
    quietLog = quiet;
}

} // namespace kavex::server::log
