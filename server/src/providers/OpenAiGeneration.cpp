// SPDX-License-Identifier: MIT
#include "providers/OpenAiGeneration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace kavex::server {

namespace {

// Bytes of an error answer that are kept for upstreamMessage(); _onReadyRead() drops what exceeds
// them.
constexpr qsizetype kMaxErrorBody = 64 * 1024;
constexpr qsizetype kMaxUpstreamMessage = 300;

// The upstream's own explanation, if its error body carries one.
QString upstreamMessage(const QByteArray& body) {
    const QJsonObject json = QJsonDocument::fromJson(body).object();
    // Two shapes are understood: an "error" object with a "message" inside, and an "error" that is
    // itself a string. A body that is not JSON falls through both and gives an empty message, for
    // which the callers have a general sentence.
    QString message =
        json.value(QLatin1String("error")).toObject().value(QLatin1String("message")).toString();
    if (message.isEmpty()) {
        message = json.value(QLatin1String("error")).toString();
    }
    return message.left(kMaxUpstreamMessage);
}

} // namespace

OpenAiGeneration::OpenAiGeneration(QNetworkReply* reply, const ProviderConfig& config)
    : _reply(reply)
    , _idleTimeoutMs(config.idleTimeoutMs) {
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &OpenAiGeneration::_onTimeout);
    connect(reply, &QNetworkReply::readyRead, this, &OpenAiGeneration::_onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &OpenAiGeneration::_onFinished);
    // The timer first covers the wait for the first data of a 200 answer; _onReadyRead() then
    // restarts it with the idle limit.
    _timer.start(config.connectTimeoutMs);
}

OpenAiGeneration::~OpenAiGeneration() {
    _stop();
}

void OpenAiGeneration::abort() {
    _ended = true;
    _stop();
}

void OpenAiGeneration::_stop() {
    _timer.stop();
    if (_reply) {
        QNetworkReply* reply = _reply;
        _reply = nullptr;
        // abort() on a running reply emits finished() at once, so the reply is disconnected first,
        // or _onFinished() would be entered from here. Deletion is deferred because this can run
        // inside one of the reply's own signals.
        QObject::disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

// The first ending wins and later ones are ignored. The signal goes out last, with the state
// settled, so a receiver that calls abort() finds nothing left to stop.
void OpenAiGeneration::_fail(const QString& message) {
    if (_ended) {
        return;
    }
    _ended = true;
    _stop();
    emit failed(message);
}

void OpenAiGeneration::_onTimeout() {
    // With an idle limit of 30000 ms and the last data 10000 ms ago, the timer is set for the
    // remaining 20000 ms, so silence is measured from the last data and not from the timer's
    // start.
    if (_streaming && _sinceData.isValid() && _sinceData.elapsed() < _idleTimeoutMs) {
        _timer.start(int(_idleTimeoutMs - _sinceData.elapsed()));
        return;
    }
    _fail(_streaming ? QStringLiteral("Модель замолчала посреди ответа и не ответила вовремя.")
                     : QStringLiteral("Сервер модели не ответил вовремя."));
}

void OpenAiGeneration::_onReadyRead() {
    if (!_reply || _ended) {
        return;
    }
    const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        // An error body is only collected here and reported by _onFinished(). The connect time-out
        // keeps running meanwhile, as _streaming stays false.
        _errorBody += _reply->read(kMaxErrorBody - _errorBody.size());
        _reply->readAll();
        return;
    }
    // Restarting a timer per chunk would reorder the event loop's timer list for every
    // fragment of every answer: the time-out checks when data last came only when it fires.
    if (!_streaming) {
        _streaming = true;
        _timer.start(_idleTimeoutMs);
    }
    _sinceData.start();
    QList<QByteArray> events;
    const bool valid = _parser.feed(_reply->readAll(), events);
    // Events read before a broken spot are delivered first, so the user keeps that text. A
    // receiver may abort during a fragment, hence the check after each event.
    for (const QByteArray& event : std::as_const(events)) {
        _handleEvent(event);
        if (_ended) {
            return;
        }
    }
    if (!valid) {
        _fail(QStringLiteral("Сервер модели прислал поток, который не удалось прочитать."));
    }
}

void OpenAiGeneration::_handleEvent(const QByteArray& data) {
    if (data.trimmed() == "[DONE]") {
        // Only noted: finished() is emitted when the reply itself ends.
        _done = true;
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (!document.isObject()) {
        _fail(QStringLiteral("Сервер модели прислал часть ответа, которую не удалось прочитать."));
        return;
    }
    const QJsonObject json = document.object();
    if (json.contains(QLatin1String("error"))) {
        const QString message = upstreamMessage(data);
        _fail(message.isEmpty()
                  ? QStringLiteral("Модель прервала ответ с ошибкой.")
                  : QStringLiteral("Модель прервала ответ с ошибкой: %1").arg(message));
        return;
    }
    // A chunk with no choices yields an empty object here and passes without effect.
    const QJsonObject choice = json.value(QLatin1String("choices")).toArray().at(0).toObject();
    const QString piece =
        choice.value(QLatin1String("delta")).toObject().value(QLatin1String("content")).toString();
    if (!piece.isEmpty()) {
        emit fragment(piece);
    }
    // Checked after the text is sent, so a last chunk carrying both loses nothing. A null reason,
    // as in chunks midway, is not a string and does not end the answer.
    if (choice.value(QLatin1String("finish_reason")).isString()) {
        _done = true;
    }
}

void OpenAiGeneration::_onFinished() {
    if (!_reply || _ended) {
        return;
    }
    const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError networkError = _reply->error();
    // Status 0 means no HTTP answer arrived; that case is left to the network error below.
    if (status != 0 && status != 200) {
        _errorBody += _reply->read(kMaxErrorBody - _errorBody.size());
        const QString message = upstreamMessage(_errorBody);
        _fail(
            message.isEmpty()
                ? QStringLiteral("Сервер модели ответил ошибкой %1.").arg(status)
                : QStringLiteral("Сервер модели ответил ошибкой %1: %2").arg(status).arg(message));
        return;
    }
    if (status == 200) {
        // Takes data still buffered when the reply ended, which may hold the closing event, so
        // _done can be judged only after this.
        _onReadyRead();
        if (_ended) {
            return;
        }
    }
    // Tested before the network error: an answer whose end was announced counts as complete even
    // if the connection then closed badly.
    if (_done) {
        _ended = true;
        _stop();
        emit finished();
        return;
    }
    if (networkError != QNetworkReply::NoError && !_streaming) {
        _fail(QStringLiteral("Не удалось связаться с сервером модели."));
        return;
    }
    // Even a clean close is a failure without an end mark, so a cut answer is not passed off as
    // whole.
    _fail(QStringLiteral("Ответ модели оборвался на полуслове."));
}

} // namespace kavex::server
