// SPDX-License-Identifier: MIT
#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

namespace kavex {

// Our own small analytics client: events are queued and posted in batches to the
// configured endpoint once activated with a key; without a key or an endpoint they are
// dropped. Only parameters known to carry no personal data leave the machine, so a user
// id or a message text can never be sent by mistake.
class AnalyticsClient : public QObject {
    Q_OBJECT
public:
    AnalyticsClient(QUrl endpoint, QString appId, QObject* parent = nullptr);

    // Starts sending when `key` is not empty; returns whether events will be sent.
    bool activate(const QString& key);
    void report(const QString& name, const QVariantMap& parameters);

    [[nodiscard]] bool isActive() const { return !_key.isEmpty() && _endpoint.isValid(); }
    [[nodiscard]] qsizetype pendingCount() const { return _pending.size(); }

    static constexpr int kBatchDelayMs = 2000;
    static constexpr qsizetype kMaxPending = 200;

signals:
    void batchSent(int events);

private:
    void flush();

    QUrl _endpoint;
    QString _appId;
    QString _key;
    QList<QByteArray> _pending;
    QTimer _batchTimer;
    QNetworkAccessManager _network;
};

} // namespace kavex
