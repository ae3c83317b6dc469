// SPDX-License-Identifier: MIT
#include "ServerSocket.h"

#include "EngineHandshake.h"
#include "Logging.h"
#include "SessionId.h"

#include <QPointer>
#include <QWebSocket>

namespace sio {

namespace {

// The announced maxPayload holds as frames arrive: the WebSocket layer closes with 1009
// before a larger message is buffered. An Engine.IO text frame adds a one-byte type.
quint64 socketLimit(qsizetype maxPayload) {
    return quint64(maxPayload) + 1;
}

const QString kMainNamespace = QStringLiteral("/");

} // namespace

// Frames climb from _engine through _decoder to _router, and whatever ends the session goes
// through _close(). The peer address and the forwarded header are copied first because the
// WebSocket is handed to _engine in the body. Signals are connected before that, so nothing the
// engine reports is missed. The handshake then goes out as the first packet, ahead of the pings,
// and the connect timer runs until _onConnect() stops it.
ServerSocket::ServerSocket(std::unique_ptr<QWebSocket> socket, const ServerOptions& options,
                           QObject* parent)
    : QObject(parent)
    , _options(options)
    , _peerAddress(socket->peerAddress())
    , _forwardedFor(socket->request().rawHeader("X-Forwarded-For"))
    , _engineId(newSessionId())
    , _id(newSessionId())
    , _decoder({options.maxPayload, options.maxAttachments})
    , _engine({options.maxPayload, socketLimit(options.maxPayload)}, this) {
    for (QTimer* timer : {&_connectTimer, &_attachmentTimer}) {
        timer->setSingleShot(true);
    }
    connect(&_engine, &EngineSocket::heartbeatLost, this,
            [this] { _close(QStringLiteral("ping timeout")); });
    connect(&_engine, &EngineSocket::packetReceived, this, &ServerSocket::_onEnginePacket);
    connect(&_engine, &EngineSocket::protocolError, this, &ServerSocket::_protocolError);
    connect(&_engine, &EngineSocket::transportClosed, this,
            [this] { _close(QStringLiteral("transport close")); });
    connect(&_connectTimer, &QTimer::timeout, this,
            [this] { _close(QStringLiteral("connect timeout")); });
    connect(&_attachmentTimer, &QTimer::timeout, this,
            [this] { _protocolError(QStringLiteral("attachments never arrived")); });

    _engine.attach(std::move(socket));

    const EngineHandshake handshake{
        _engineId, {}, options.pingInterval, options.pingTimeout, options.maxPayload};
    _engine.send(EnginePacket::text(EnginePacket::Type::Open, handshake.toJson()));
    _engine.startPinging(options.pingInterval, options.pingTimeout);
    _connectTimer.start(options.connectTimeout);
}

ServerSocket::~ServerSocket() = default;

void ServerSocket::on(const QString& event, Handler handler) {
    // An empty handler is dropped here, since once wrapped it would look like a callable one. The
    // wrapper discards the ack, so a handler added this way cannot answer the client.
    if (handler) {
        _router.on(event,
                   [handler = std::move(handler)](const Args& args, const Ack&) { handler(args); });
    }
}

void ServerSocket::on(const QString& event, AckHandler handler) {
    _router.on(event, std::move(handler));
}

void ServerSocket::emitEvent(const QString& event, const Args& args) {
    if (_connected) {
        _send(Packet::event(kMainNamespace, event, args));
    }
}

void ServerSocket::emitWithAck(const QString& event, const Args& args, AckCallback callback) {
    if (_connected) {
        // expectAck() supplies the id the client will echo. It runs only when connected, so no
        // callback is registered for a packet that is not sent; in that case the callback is
        // simply dropped.
        _send(Packet::event(kMainNamespace, event, args, _router.expectAck(std::move(callback))));
    }
}

void ServerSocket::disconnect() {
    if (_closed) {
        return;
    }
    // Sent before _close(), after which _send() drops everything. A client that has not joined
    // gets no packet, only the closed transport.
    if (_connected) {
        _send({Packet::Type::Disconnect, kMainNamespace, {}, {}});
    }
    _close(QStringLiteral("server namespace disconnect"));
}

void ServerSocket::setTransportOwner(const QObject* owner) {
    _engine.setTransportOwner(owner);
}

void ServerSocket::setTransport(QAbstractSocket* transport) {
    _engine.setTransport(transport);
}

void ServerSocket::_onEnginePacket(const EnginePacket& packet) {
    using Type = EnginePacket::Type;
    switch (packet.type) {
    case Type::Message:
        // Both kinds of frame go to the same decoder, which keeps the half-built packet between
        // calls.
        _onDecoded(packet.binary ? _decoder.addBinary(packet.data) : _decoder.addText(packet.data));
        break;
    case Type::Close:
        _close(QStringLiteral("transport close"));
        break;
    case Type::Open:
        _protocolError(QStringLiteral("open packet from a client"));
        break;
    // The heartbeat takes pings and pongs.
    case Type::Ping:
    case Type::Pong:
    case Type::Upgrade:
    case Type::Noop:
        break;
    }
}

void ServerSocket::_onDecoded(PacketDecoder::Result result) {
    switch (result.status) {
    case PacketDecoder::Status::Error:
        _protocolError(result.error);
        break;
    case PacketDecoder::Status::Incomplete:
        // Started once per packet and not renewed by each attachment: with the default of 10000
        // ms, all binary frames together have 10 seconds from the text frame.
        if (!_attachmentTimer.isActive()) {
            _attachmentTimer.start(_options.attachmentTimeout);
        }
        break;
    case PacketDecoder::Status::Complete:
        _attachmentTimer.stop();
        _onPacket(result.packet);
        break;
    }
}

void ServerSocket::_onPacket(Packet& packet) {
    // Handled ahead of the check below, which would drop it because the client is not connected
    // yet.
    if (packet.type == Packet::Type::Connect) {
        _onConnect(packet);
        return;
    }
    // Packets sent before joining, or for another namespace, are ignored without an error.
    if (!_connected || packet.nsp != kMainNamespace) {
        return;
    }
    switch (packet.type) {
    case Packet::Type::Disconnect:
        _close(QStringLiteral("client namespace disconnect"));
        break;
    case Packet::Type::Event:
    case Packet::Type::BinaryEvent:
        _router.dispatchEvent(
            packet,
            [guard = QPointer<ServerSocket>(this)](qint64 id, const Args& args) {
                if (guard) {
                    guard->_send(Packet::ack(kMainNamespace, id, args));
                }
            },
            this);
        break;
    case Packet::Type::Ack:
    case Packet::Type::BinaryAck:
        _router.dispatchAck(packet);
        break;
    case Packet::Type::ConnectError:
        _protocolError(QStringLiteral("CONNECT_ERROR from a client"));
        break;
    case Packet::Type::Connect:
        break;
    }
}

void ServerSocket::_onConnect(const Packet& packet) {
    // The refusal names the namespace that was asked for and leaves the transport open. The
    // connect timer keeps running, so the client can still join the main namespace in the time
    // left.
    if (packet.nsp != kMainNamespace) {
        Value error;
        error.insert(QStringLiteral("message"), QStringLiteral("Invalid namespace"));
        const EncodedPacket refusal =
            PacketEncoder::encode({Packet::Type::ConnectError, packet.nsp, {}, error});
        _engine.sendMessage(refusal);
        return;
    }
    // A repeated CONNECT changes nothing: the first auth stays and joined() is not emitted again.
    if (_connected) {
        return;
    }
    // Set before joined(), so that its handlers can already emit events. The answer with the sid
    // is sent before the signal too, which puts it ahead of those events.
    _connected = true;
    _connectTimer.stop();
    _auth = packet.data.value_or(Value());
    Value answer;
    answer.insert(QStringLiteral("sid"), _id);
    _send({Packet::Type::Connect, kMainNamespace, {}, answer});
    emit joined();
}

void ServerSocket::_protocolError(const QString& reason, QWebSocketProtocol::CloseCode code) {
    qCWarning(lcSocketIo) << "protocol error from a client:" << reason;
    // Listeners of disconnected() get the general "parse error"; the precise reason goes to the
    // log and into the WebSocket close frame.
    _close(QStringLiteral("parse error"), code, reason);
}

void ServerSocket::_close(const QString& reason, QWebSocketProtocol::CloseCode code,
                          const QString& closeReason) {
    // The first reason wins. Closing the engine can lead back here through transportClosed, and
    // this check keeps disconnected() from being emitted twice.
    if (_closed) {
        return;
    }
    // Both flags change before the engine closes and the signal goes out, so a handler that emits
    // an event or answers an ack at that point sends nothing.
    _closed = true;
    _connected = false;
    _connectTimer.stop();
    _attachmentTimer.stop();
    _decoder.reset();
    // The transport outlives this object, which the server deletes at once.
    _engine.close(parent(), code, closeReason);
    // Emitted last, when the state is final, and also for a client that never joined: the server
    // relies on it to untrack and delete the session.
    emit disconnected(reason);
}

void ServerSocket::_send(const Packet& packet) {
    // Tests _closed rather than _connected, because the callers decide whether joining matters;
    // this only stops writes to a closed engine.
    if (!_closed) {
        _engine.sendMessage(PacketEncoder::encode(packet));
    }
}

} // namespace sio
