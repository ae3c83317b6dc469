// SPDX-License-Identifier: MIT
#include "Server.h"

#include "Logging.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QUrlQuery>
#include <QWebSocket>

namespace sio {

namespace {

bool isEngineEndpoint(const QUrl& url, const QString& path) {
    const QUrlQuery query(url);
    return url.path() == path &&
           query.queryItemValue(QStringLiteral("EIO")) == QLatin1String("4") &&
           query.queryItemValue(QStringLiteral("transport")) == QLatin1String("websocket");
}

} // namespace

Server::Server(QHttpServer& http, ServerOptions options, QObject* parent)
    : QObject(parent)
    , _http(http)
    , _options(std::move(options)) {
    while (_options.path.endsWith(u'/')) {
        _options.path.chop(1);
    }
    // QtHttpServer upgrades a request only when a route matches its path. An upgrade must
    // get no answer from the route; anything else (long-polling, a browser) is told at
    // once, as Engine.IO servers do, that only the WebSocket transport is served.
    _http.route(_options.path + u'/', [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        for (const auto& [name, value] : request.headers()) {
            if (name.compare("upgrade", Qt::CaseInsensitive) == 0
                && value.compare("websocket", Qt::CaseInsensitive) == 0) {
                return;
            }
        }
        responder.write(QByteArrayLiteral(R"({"code":0,"message":"Transport unknown"})"), "application/json",
                        QHttpServerResponder::StatusCode::BadRequest);
    });
    connect(&_http, &QHttpServer::newWebSocketConnection, this, &Server::_acceptPending);
}

Server::~Server() {
    for (ServerSocket* session : std::as_const(_sessions)) {
        QObject::disconnect(session, nullptr, this, nullptr);
    }
}

QList<ServerSocket*> Server::sockets() const {
    QList<ServerSocket*> joined;
    for (ServerSocket* session : _sessions) {
        if (session->isConnected()) {
            joined.append(session);
        }
    }
    return joined;
}

void Server::disconnectAll() {
    for (ServerSocket* session : QList<ServerSocket*>(_sessions)) {
        session->disconnect();
    }
}

void Server::_acceptPending() {
    while (_http.hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = _http.nextPendingWebSocketConnection();
        if (!socket) {
            continue;
        }
        if (!isEngineEndpoint(socket->requestUrl(), _options.path + u'/')) {
            qCInfo(lcSocketIo) << "refused a WebSocket on" << socket->requestUrl().path();
            QWebSocket* refused = socket.release();
            refused->setParent(this);
            connect(refused, &QWebSocket::disconnected, refused, &QObject::deleteLater);
            refused->close(QWebSocketProtocol::CloseCodePolicyViolated,
                           QStringLiteral("unsupported transport or protocol revision"));
            continue;
        }
        auto* session = new ServerSocket(std::move(socket), _options, this);
        session->setTransportOwner(&_http);
        _sessions.append(session);
        connect(session, &ServerSocket::joined, this,
                [this, session] { emit newConnection(session); });
        connect(session, &ServerSocket::disconnected, this, [this, session] {
            _sessions.removeOne(session);
            session->deleteLater();
        });
    }
}

} // namespace sio
