// SPDX-License-Identifier: MIT
#include "infrastructure/api/ApiBase.h"

#include "core/Errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QUrlQuery>

#include <coroutine>

namespace kavex {

namespace {

// Names the request without its identifiers, so that errors can be logged safely:
// "/chats/<user id>" becomes "GET /chats/…".
QString describe(const QByteArray& verb, const QString& path) {
    const int second = path.indexOf(QLatin1Char('/'), 1);
    const QString head = second < 0 ? path : path.left(second) + QStringLiteral("/…");
    return QString::fromLatin1(verb) + QLatin1Char(' ') + head;
}

// Waits for a reply to finish or to be deleted, which it is when its network manager goes.
// QCoro's own wait listens only for the end and would leave the request's coroutine, and
// all it holds, waiting for ever; here it resumes at once and learns that the reply is gone.
class ReplyEnd {
public:
    explicit ReplyEnd(QNetworkReply* reply)
        : _reply(reply) {}

    [[nodiscard]] bool await_ready() const { return _reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> waiter) {
        const auto state = _state;
        const auto resume = [state, waiter](bool dropped) {
            QObject::disconnect(state->finished);
            QObject::disconnect(state->destroyed);
            state->dropped = dropped;
            waiter.resume();
        };
        state->finished =
            QObject::connect(_reply, &QNetworkReply::finished, [resume] { resume(false); });
        state->destroyed =
            QObject::connect(_reply, &QObject::destroyed, [resume] { resume(true); });
    }

    // False when the reply was deleted before it finished.
    [[nodiscard]] bool await_resume() const { return !_state->dropped; }

private:
    struct State {
        QMetaObject::Connection finished;
        QMetaObject::Connection destroyed;
        bool dropped = false;
    };

    QNetworkReply* _reply;
    std::shared_ptr<State> _state = std::make_shared<State>();
};

} // namespace

ApiBase::ApiBase(std::shared_ptr<ContentInterceptorService> interceptor, const QString& baseUrl)
    : _interceptor(std::move(interceptor))
    , _baseUrl(baseUrl) {
    _network.setTransferTimeout(kTransferTimeoutMs);
}

QCoro::Task<HttpResponse> ApiBase::getData(const QString& path, const Query& query) {
    return send("GET", path, query, {});
}

QCoro::Task<HttpResponse> ApiBase::postData(const QString& path, const QByteArray& jsonBody) {
    return send("POST", path, {}, jsonBody);
}

QCoro::Task<HttpResponse> ApiBase::putData(const QString& path, const QByteArray& jsonBody) {
    return send("PUT", path, {}, jsonBody);
}

QCoro::Task<HttpResponse> ApiBase::deleteData(const QString& path) {
    return send("DELETE", path, {}, {});
}

QCoro::Task<HttpResponse> ApiBase::send(QByteArray verb, const QString& path, const Query& query,
                                        QByteArray body) {
    QUrl url = _baseUrl;
    // The endpoints hand over paths whose segments are percent-encoded already; the
    // default (decoded) mode would encode their "%" a second time.
    url.setPath(_baseUrl.path(QUrl::FullyEncoded) + path, QUrl::TolerantMode);
    if (!query.isEmpty()) {
        QUrlQuery urlQuery;
        for (const auto& [key, value] : query) {
            urlQuery.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(key)),
                                  QString::fromUtf8(QUrl::toPercentEncoding(value)));
        }
        url.setQuery(urlQuery);
    }
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    if (!body.isNull()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
    }
    const QString what = describe(verb, path);

    const QPointer<QNetworkReply> reply = _network.sendCustomRequest(request, verb, body);
    const auto release = qScopeGuard([&reply] {
        if (reply) {
            reply->deleteLater();
        }
    });
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [r = reply.data(), tooLarge](qint64 received, qint64) {
                         if (received > kMaxResponseBytes) {
                             *tooLarge = true;
                             r->abort();
                         }
                     });
    // Taken apart from the condition: g++ 12 ends the awaiter too early inside an if.
    const bool replyKept = co_await ReplyEnd(reply);
    if (!replyKept) {
        // The network manager, and so this client, is being destroyed: touch neither.
        throw ApiError(ApiError::Cause::Network, 0,
                       QStringLiteral("%1: the client was closed").arg(what));
    }

    if (*tooLarge) {
        throw FormatError(QStringLiteral("%1: the answer is larger than %2 bytes")
                              .arg(what)
                              .arg(kMaxResponseBytes));
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0) {
        const QNetworkReply::NetworkError error = reply->error();
        const bool timedOut =
            error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError;
        throw ApiError(timedOut ? ApiError::Cause::Timeout : ApiError::Cause::Network, 0,
                       QStringLiteral("%1: %2").arg(what, reply->errorString()));
    }
    if (status < 200 || status > 299) {
        throw ApiError(ApiError::Cause::Status, status,
                       QStringLiteral("%1: HTTP status %2").arg(what).arg(status));
    }
    if (reply->error() != QNetworkReply::NoError) {
        throw ApiError(ApiError::Cause::Network, 0,
                       QStringLiteral("%1: %2").arg(what, reply->errorString()));
    }

    HttpResponse response;
    response.status = status;
    for (const auto& pair : reply->rawHeaderPairs()) {
        response.headers.append(pair);
    }
    const QByteArray raw = reply->readAll();
    if (!raw.trimmed().isEmpty()) {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(raw, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            throw FormatError(QStringLiteral("%1: the body is not JSON (%2)")
                                  .arg(what, parseError.errorString()));
        }
        response.body = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    }
    _interceptor->onResponse(response);
    co_return response;
}

} // namespace kavex
