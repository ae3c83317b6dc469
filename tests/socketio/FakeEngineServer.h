// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebSocket>
#include <QWebSocketServer>

// A scripted peer for the client: does the Engine.IO handshake and answers the namespace
// CONNECT, then sends whatever a test tells it to, well-formed or not.
class FakeEngineServer : public QObject {
    Q_OBJECT

public:
    explicit FakeEngineServer(int pingInterval = 25000, int pingTimeout = 20000,
                              QObject* parent = nullptr);

    [[nodiscard]] QString origin() const;
    [[nodiscard]] QWebSocket* peer() const { return _peer; }
    [[nodiscard]] int connections() const { return _connections; }
    [[nodiscard]] const QList<QByteArray>& received() const { return _received; }
    [[nodiscard]] const QList<QByteArray>& receivedBinary() const { return _receivedBinary; }

    void sendText(const QByteArray& frame);
    void sendBinary(const QByteArray& frame);
    // Drops the transport without any closing packet.
    void dropPeer();
    // Whether the namespace CONNECT gets its answer.
    void setAnswerConnect(bool answer) { _answerConnect = answer; }

signals:
    void peerJoined();
    void textReceived(const QByteArray& frame);

private:
    void _onNewConnection();

    QWebSocketServer _server;
    QPointer<QWebSocket> _peer;
    int _pingInterval;
    int _pingTimeout;
    int _connections = 0;
    bool _answerConnect = true;
    QList<QByteArray> _received;
    QList<QByteArray> _receivedBinary;
};
