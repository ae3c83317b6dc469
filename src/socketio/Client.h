// SPDX-License-Identifier: MIT
#pragma once

#include "Backoff.h"
#include "ClientOptions.h"
#include "EngineSocket.h"
#include "EventRouter.h"
#include "PacketDecoder.h"
#include "PacketEncoder.h"

#include <QAbstractSocket>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>

namespace sio {

// A Socket.IO client over WebSocket only, on the thread that creates it. Emits made while
// the connection is not open are kept and sent in order once it is. A lost connection is
// retried without end (by default); disconnect(), destroy() and dispose() end it for good.
class Client : public QObject {
    Q_OBJECT

public:
    enum class State { Connecting, Connected, Disconnected, Closed, Destroyed };

    // origin: ws:// or wss:// (http:// and https:// are taken as their WebSocket twins).
    explicit Client(const QUrl& origin, ClientOptions options = {}, QObject* parent = nullptr);
    ~Client() override;

    void emitEvent(const QString& event, const Args& args = {});
    void emitWithAck(const QString& event, const Args& args, AckCallback callback);
    void on(const QString& event, Handler handler);
    void on(const QString& event, AckHandler handler);

    // Connects again after disconnect(); does nothing once destroyed.
    void open();
    // Tells the server, closes the transport and stops reconnecting; emits are dropped.
    void disconnect();
    // Detaches from the transport for good: no reconnection, no more signals.
    void destroy();
    // disconnect() and destroy(), then forgets every handler.
    void dispose();

    [[nodiscard]] State state() const { return _state; }
    [[nodiscard]] bool isConnected() const { return _state == State::Connected; }
    // The session id the server gave on connecting; empty before.
    [[nodiscard]] QString id() const { return _sid; }
    [[nodiscard]] QUrl endpoint() const { return _endpoint; }

signals:
    void connected();
    void connectError(const QString& message);
    void disconnected(const QString& reason);
    void reconnectAttempt(int attempt);
    void reconnected(int attempts);
    void reconnectFailed();

private:
    void _openTransport();
    void _onEnginePacket(const EnginePacket& packet);
    void _onHandshake(const QByteArray& json);
    void _onDecoded(PacketDecoder::Result result);
    void _onPacket(Packet& packet);
    void _onConnectAnswer(const Packet& packet);
    void _onTransportError(QAbstractSocket::SocketError error, const QString& detail);
    void _protocolError(const QString& reason);
    void _lose(const QString& reason);
    void _scheduleReconnect();
    void _closeTransport();
    void _send(const Packet& packet);
    void _write(const EncodedPacket& encoded);

    ClientOptions _options;
    QUrl _endpoint;
    QString _invalidEndpoint;
    State _state = State::Disconnected;
    bool _handshakeDone = false;
    PacketDecoder _decoder;
    EngineSocket _engine;
    EventRouter _router;
    Backoff _backoff;
    bool _reconnecting = false;
    QString _sid;
    QList<EncodedPacket> _buffer;
    QTimer _connectTimer;
    QTimer _attachmentTimer;
    QTimer _reconnectTimer;
};

} // namespace sio
