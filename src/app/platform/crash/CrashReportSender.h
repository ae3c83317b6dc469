// SPDX-License-Identifier: MIT
#pragma once

#include "platform/crash/CrashDsn.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QObject>

namespace kavex {

// Sends the crash reports a previous run left in the reports folder, each as one event
// in the envelope format that such endpoints accept, and removes every report the
// endpoint took. A report that could not be delivered waits for the next start.
class CrashReportSender : public QObject {
    Q_OBJECT
public:
    CrashReportSender(CrashDsn dsn, QString folder, QString version, QObject* parent = nullptr);

    // Not waited for by anyone; `finished` tells the outcome.
    void sendPending();

    // The envelope for one report as the handler wrote it.
    [[nodiscard]] static QByteArray envelope(const QByteArray& report, const QString& eventId,
                                             const QDateTime& now);

    static constexpr int kMaxReportsPerStart = 10;
    static constexpr qint64 kMaxReportBytes = 64 * 1024;
    static constexpr int kMaxReportAgeDays = 30;

signals:
    void finished(int delivered, int kept);

private:
    void _sendNext();

    CrashDsn _dsn;
    QString _folder;
    QString _version;
    QStringList _queue;
    int _delivered = 0;
    int _kept = 0;
    QNetworkAccessManager _network;
};

} // namespace kavex
