// SPDX-License-Identifier: MIT
#include "Server.h"

#include "Logging.h"
#include "ReadCoalescer.h"
#include "ServerThreads.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpSocket>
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
    _http.route(_options.path + u'/', [](const QHttpServerRequest& request,
                                         QHttpServerResponder&& responder) {
        for (const auto& [name, value] : request.headers()) {
            if (name.compare("upgrade", Qt::CaseInsensitive) == 0 &&
                value.compare("websocket", Qt::CaseInsensitive) == 0) {
                return;
            }
        }
        responder.write(QByteArrayLiteral(R"({"code":0,"message":"Transport unknown"})"),
                        "application/json", QHttpServerResponder::StatusCode::BadRequest);
    });
    connect(&_http, &QHttpServer::newWebSocketConnection, this, &Server::_acceptPending);
    if (_options.threads > 1) {
        _threads = std::make_unique<ServerThreads>(_options.threads);
    }
}

Server::~Server() {
    {
        const QMutexLocker lock(&_sessionsLock);
        for (ServerSocket* session : std::as_const(_sessions)) {
            QObject::disconnect(session, nullptr, this, nullptr);
        }
        _sessions.clear();
    }
    stopThreads();
}

QList<ServerSocket*> Server::sockets() const {
    const QMutexLocker lock(&_sessionsLock);
    QList<ServerSocket*> joined;
    for (ServerSocket* session : _sessions) {
        if (session->isConnected()) {
            joined.append(session);
        }
    }
    return joined;
}

void Server::disconnectAll() {
    if (_threads) {
        _threads->runOnEach([this](int index) {
            for (ServerSocket* session : _threads->home(index)->findChildren<ServerSocket*>(
                     QString(), Qt::FindDirectChildrenOnly)) {
                session->disconnect();
            }
        });
        return;
    }
    for (ServerSocket* session : QList<ServerSocket*>(_sessions)) {
        session->disconnect();
    }
}

int Server::threadCount() const {
    return _threads ? _threads->size() : 0;
}

QObject* Server::threadHome(int index) const {
    return _threads ? _threads->home(index) : nullptr;
}

void Server::runOnEachThread(const std::function<void(int)>& job) {
    if (_threads) {
        _threads->runOnEach(job);
    }
}

void Server::stopThreads() {
    if (_threads) {
        _threads->stop();
    }
}

void Server::_track(ServerSocket* session) {
    const QMutexLocker lock(&_sessionsLock);
    _sessions.append(session);
}

void Server::_untrack(ServerSocket* session) {
    const QMutexLocker lock(&_sessionsLock);
    _sessions.removeOne(session);
}

void Server::_serveOnThread(std::unique_ptr<QWebSocket> socket, QAbstractSocket* transport) {
    QWebSocket* webSocket = socket.release();
    // The TCP socket moves along, and goes once the WebSocket that reads it is gone.
    if (transport == nullptr) {
        // Moving the WebSocket alone would leave its reads on this thread.
        qCWarning(lcSocketIo) << "refused a WebSocket whose TCP socket is not found";
        webSocket->setParent(this);
        connect(webSocket, &QWebSocket::disconnected, webSocket, &QObject::deleteLater);
        webSocket->close(QWebSocketProtocol::CloseCodeGoingAway);
        return;
    }
    const int index = _threads->take();
    QObject* home = _threads->home(index);
    webSocket->setParent(nullptr);
    webSocket->moveToThread(home->thread());
    if (transport != nullptr && transport->parent() != webSocket) {
        // The WebSocket layer of the HTTP server, which stays here, deletes a TCP socket
        // when it reports its disconnection. Queued from the connection's thread, that
        // would come after the socket is gone there, and delete it a second time; the
        // WebSocket itself learns of the end from the socket's state.
        QObject::disconnect(transport, &QAbstractSocket::disconnected, nullptr, nullptr);
        transport->setParent(nullptr);
        transport->moveToThread(home->thread());
        connect(webSocket, &QObject::destroyed, transport, &QObject::deleteLater);
    }
    QMetaObject::invokeMethod(
        home, [this, webSocket, transport = QPointer<QAbstractSocket>(transport), index, home] {
            auto* session =
                new ServerSocket(std::unique_ptr<QWebSocket>(webSocket), _options, home);
            session->setTransport(transport);
            _track(session);
            connect(
                session, &ServerSocket::joined, this,
                [this, session] { emit newConnection(session); }, Qt::DirectConnection);
            connect(
                session, &ServerSocket::disconnected, this,
                [this, session, index] {
                    _untrack(session);
                    _threads->release(index);
                    session->deleteLater();
                },
                Qt::DirectConnection);
        });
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
        if (_threads) {
            // Called from inside the TCP socket's own read: it may move only once that
            // read is over, or the read would go on with it on the wrong thread.
            QAbstractSocket* transport = _transportLookup ? _transportLookup(*socket) : nullptr;
            QMetaObject::invokeMethod(
                this,
                [this, webSocket = socket.release(), transport = QPointer(transport)] {
                    _serveOnThread(std::unique_ptr<QWebSocket>(webSocket), transport);
                },
                Qt::QueuedConnection);
            continue;
        }
        QAbstractSocket* transport = _transportLookup ? _transportLookup(*socket) : nullptr;
        auto* session = new ServerSocket(std::move(socket), _options, this);
        if (transport != nullptr) {
            session->setTransport(transport);
        } else {
            session->setTransportOwner(&_http);
        }
        _track(session);
        connect(session, &ServerSocket::joined, this,
                [this, session] { emit newConnection(session); });
        connect(session, &ServerSocket::disconnected, this, [this, session] {
            _untrack(session);
            session->deleteLater();
        });
    }
}

} // namespace sio
