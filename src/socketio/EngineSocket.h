// SPDX-License-Identifier: MIT
#pragma once

#include "EnginePacket.h"
#include "FrameReader.h"
#include "FrameWriter.h"
#include "PacketEncoder.h"
#include "ReadCoalescer.h"

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWebSocketProtocol>

#include <memory>

class QWebSocket;

namespace sio {

// One Engine.IO session over one WebSocket, as both sides see it: packets framed as text or
// binary messages, incoming frames held to the payload limit, the heartbeat, the close.
// Who pings, the handshake and what a packet means stay with the owner.
class EngineSocket : public QObject {
    Q_OBJECT

public:
    struct Limits {
        // The largest Engine.IO packet taken in; a larger one is a protocol error.
        qsizetype maxPayload = 1000000;
        // Where the WebSocket layer itself drops a message, before buffering all of it.
        quint64 socketLimit = 1000001;
    };

    explicit EngineSocket(Limits limits, QObject* parent = nullptr);
    ~EngineSocket() override;

    // Takes the transport over; any earlier one is dropped without a closing handshake.
    // transportOwner: where the TCP socket lives when it is not the WebSocket's child.
    void attach(std::unique_ptr<QWebSocket> socket, const QObject* transportOwner = nullptr);
    void setTransportOwner(const QObject* transportOwner);
    void setTransport(QAbstractSocket* transport);
    [[nodiscard]] bool isAttached() const { return bool(_socket); }

    // Does nothing without a transport.
    void send(const EnginePacket& packet);
    // A Socket.IO packet: one message, then its attachments as binary messages.
    void sendMessage(const EncodedPacket& encoded);

    // This side pings every interval and gives the peer timeout for each pong.
    void startPinging(int interval, int timeout);
    // The peer pings: it is gone when no ping comes within interval + timeout.
    void expectPings(int interval, int timeout);

    // Stops the heartbeat and closes the transport. The WebSocket outlives this object under
    // keeper for the closing handshake, so that frames already written still leave.
    void close(QObject* keeper,
               QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal,
               const QString& reason = {});

signals:
    // Every packet but those the running heartbeat takes (before one runs, pings come too).
    void packetReceived(const sio::EnginePacket& packet);
    void protocolError(const QString& reason, QWebSocketProtocol::CloseCode code);
    void heartbeatLost();
    void transportClosed();
    void transportError(QAbstractSocket::SocketError error, const QString& detail);

private:
    enum class Heartbeat { None, Pinging, AnsweringPings };

    void _onText(const QString& message);
    void _onTextBytes(QByteArrayView frame);
    void _onBinary(const QByteArray& message);
    void _onPacket(const EnginePacket& packet);
    void _sendPing();
    void _stopHeartbeat();
    void _readDirectly(QAbstractSocket* transport);
    void _readFrames();
    void _stopReading();

    Limits _limits;
    std::unique_ptr<QWebSocket> _socket;
    ReadCoalescer _coalescer;
    // Set on a server once the TCP socket is known.
    FrameWriter _writer;
    // Set with the writer: the frames are then read here, not by the WebSocket.
    std::unique_ptr<FrameReader> _reader;
    QPointer<QAbstractSocket> _readTransport;
    QMetaObject::Connection _readConnection;
    Heartbeat _heartbeat = Heartbeat::None;
    int _pingInterval = 0;
    int _pingTimeout = 0;
    // Until the next ping is due (this side pings).
    QTimer _pingTimer;
    // Until the peer must have been heard: its pong, or its next ping.
    QTimer _deadlineTimer;
};

} // namespace sio
