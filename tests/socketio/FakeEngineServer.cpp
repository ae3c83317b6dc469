// SPDX-License-Identifier: MIT
#include "FakeEngineServer.h"

#include <QHostAddress>
#include <QWebSocket>

// Plays the server's side of an Engine.IO connection on a free loopback port. Each new connection
// becomes _peer, gets the open packet at once and has its frames recorded; sendText(),
// sendBinary() and dropPeer() act on the latest peer. It sends no pings by itself, so a test
// decides whether the heartbeat runs.
FakeEngineServer::FakeEngineServer(int pingInterval, int pingTimeout, QObject* parent)
    : QObject(parent)
    , _server(QStringLiteral("fake"), QWebSocketServer::NonSecureMode)
    , _pingInterval(pingInterval)
    , _pingTimeout(pingTimeout) {
    _server.listen(QHostAddress::LocalHost, 0);
    connect(&_server, &QWebSocketServer::newConnection, this, &FakeEngineServer::_onNewConnection);
}

QString FakeEngineServer::origin() const {
    return QStringLiteral("ws://127.0.0.1:%1").arg(_server.serverPort());
}

void FakeEngineServer::sendText(const QByteArray& frame) {
    if (_peer) {
        _peer->sendTextMessage(QString::fromUtf8(frame));
    }
}

void FakeEngineServer::sendBinary(const QByteArray& frame) {
    if (_peer) {
        _peer->sendBinaryMessage(frame);
    }
}

// The socket is a child of this object, so without deleteLater() it would stay until the server
// goes. _peer is a QPointer and turns null on deletion, after which sends do nothing.
void FakeEngineServer::dropPeer() {
    if (_peer) {
        _peer->abort();
        _peer->deleteLater();
    }
}

void FakeEngineServer::_onNewConnection() {
    while (QWebSocket* socket = _server.nextPendingConnection()) {
        socket->setParent(this);
        _peer = socket;
        ++_connections;
        connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& message) {
            const QByteArray frame = message.toUtf8();
            _received.append(frame);
            // With the answer turned off, a test can reply from textReceived, which is emitted in
            // either case.
            if (frame == "40" && _answerConnect) {
                sendText(R"(40{"sid":"fake-sid"})");
                emit peerJoined();
            }
            emit textReceived(frame);
        });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this](const QByteArray& frame) { _receivedBinary.append(frame); });
        sendText(
            QStringLiteral(
                R"(0{"sid":"fake","upgrades":[],"pingInterval":%1,"pingTimeout":%2,"maxPayload":1000000})")
                .arg(_pingInterval)
                .arg(_pingTimeout)
                .toUtf8());
    }
}
