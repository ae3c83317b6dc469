// SPDX-License-Identifier: MIT
#include "platform/analytics/AnalyticsClient.h"

#include "core/JsonWriter.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QNetworkReply>

namespace kavex {

namespace {

// Queues events as finished JSON and posts them in batches. report() filters the parameters,
// appends to _pending and starts the single-shot timer, whose timeout runs flush() to send the
// whole queue. A batch leaves the queue before its delivery is known and is not put back on
// failure.
Q_LOGGING_CATEGORY(lcAnalytics, "kavex.analytics")

// Parameter names whose values are safe to send.
bool isPublicParameter(const QString& name) {
    // This is a list of allowed names: a new parameter is dropped with a warning until it is added
    // here.
    return name == QLatin1String("model");
}

} // namespace

AnalyticsClient::AnalyticsClient(QUrl endpoint, QString appId, QObject* parent)
    : QObject(parent)
    , _endpoint(std::move(endpoint))
    , _appId(std::move(appId)) {
    _batchTimer.setSingleShot(true);
    _batchTimer.setInterval(kBatchDelayMs);
    connect(&_batchTimer, &QTimer::timeout, this, &AnalyticsClient::flush);
}

bool AnalyticsClient::activate(const QString& key) {
    _key = key;
    return isActive();
}

void AnalyticsClient::report(const QString& name, const QVariantMap& parameters) {
    if (!isActive()) {
        return;
    }
    JsonWriter params;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (isPublicParameter(it.key())) {
            params.add(it.key(), QJsonValue::fromVariant(it.value()));
        } else {
            qCWarning(lcAnalytics) << "dropping parameter" << it.key() << "of event" << name;
        }
    }
    // With 200 events waiting the oldest goes first, so the queue never holds more than the newest
    // 200.
    if (_pending.size() >= kMaxPending) {
        _pending.removeFirst();
    }
    _pending.append(JsonWriter()
                        .add(u"name", name)
                        .addRaw(u"parameters", params.toJson())
                        .add(u"time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
                        .toJson());
    // A running timer is left alone, since restarting it for each event would put off the batch
    // while events keep coming. Events at 0 ms and 1500 ms both go out at about 2000 ms.
    if (!_batchTimer.isActive()) {
        _batchTimer.start();
    }
}

void AnalyticsClient::flush() {
    if (_pending.isEmpty()) {
        return;
    }
    // Emptying the queue here lets events reported during the request collect for the next batch.
    const QList<QByteArray> batch = std::exchange(_pending, {});
    QNetworkRequest request(_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + _key.toUtf8());
    request.setTransferTimeout(15'000);
    QNetworkReply* reply = _network.post(
        request,
        JsonWriter().add(u"appId", _appId).addRaw(u"events", JsonWriter::array(batch)).toJson());
    connect(reply, &QNetworkReply::finished, this, [this, reply, count = int(batch.size())] {
        reply->deleteLater();
        if (reply->error() == QNetworkReply::NoError) {
            Q_EMIT batchSent(count);
        } else {
            // Analytics never bothers the user; a lost batch is only noted.
            qCDebug(lcAnalytics) << "batch not delivered:" << reply->errorString();
        }
    });
}

} // namespace kavex
