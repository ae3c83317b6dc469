// SPDX-License-Identifier: MIT
#pragma once

#include "EngineSocket.h"
#include "EventRouter.h"
#include "PacketDecoder.h"
#include "PacketEncoder.h"
#include "ServerOptions.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <memory>

class QWebSocket;

namespace sio {

// One client of the server: its Engine.IO session over one WebSocket and its place in the
// main namespace. Owned by the Server, which deletes it after disconnected().
class ServerSocket : public QObject {
    Q_OBJECT

public:
    ServerSocket(std::unique_ptr<QWebSocket> socket, const ServerOptions& options,
                 QObject* parent = nullptr);
    ~ServerSocket() override;

    // The Socket.IO session id (not the Engine.IO one), as the client sees it.
    [[nodiscard]] QString id() const { return _id; }
    [[nodiscard]] bool isConnected() const { return _connected; }
    // Where the client connects from.
    [[nodiscard]] QHostAddress peerAddress() const { return _peerAddress; }
    // The X-Forwarded-For of the upgrade request: who a balancer at peerAddress() says the
    // client is. Only worth believing from a balancer one trusts.
    [[nodiscard]] QByteArray forwardedFor() const { return _forwardedFor; }
    // The object the client sent when it joined the namespace, or null.
    [[nodiscard]] const Value& auth() const { return _auth; }

    void on(const QString& event, Handler handler);
    void on(const QString& event, AckHandler handler);
    // Does nothing once disconnected.
    void emitEvent(const QString& event, const Args& args = {});
    void emitWithAck(const QString& event, const Args& args, AckCallback callback);
    // Tells the client it is disconnected and closes the transport.
    void disconnect();
    // Where the TCP socket under the WebSocket lives when it is not the WebSocket's child
    // (QtHttpServer keeps it under its listener).
    void setTransportOwner(const QObject* owner);
    // The TCP socket under the WebSocket, when it is known.
    void setTransport(QAbstractSocket* transport);

signals:
    // The client joined the main namespace: handlers may be attached now.
    void joined();
    void disconnected(const QString& reason);

private:
    void _onEnginePacket(const EnginePacket& packet);
    void _onDecoded(PacketDecoder::Result result);
    void _onPacket(Packet& packet);
    void _onConnect(const Packet& packet);
    void
    _protocolError(const QString& reason,
                   QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeProtocolError);
    void _close(const QString& reason,
                QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal,
                const QString& closeReason = {});
    void _send(const Packet& packet);

    ServerOptions _options;
    QHostAddress _peerAddress;
    QByteArray _forwardedFor;
    QString _engineId;
    QString _id;
    bool _connected = false;
    bool _closed = false;
    Value _auth;
    PacketDecoder _decoder;
    EngineSocket _engine;
    EventRouter _router;
    QTimer _connectTimer;
    QTimer _attachmentTimer;
};

} // namespace sio
