// SPDX-License-Identifier: MIT
#include "ServerSocket.h"

#include "EngineHandshake.h"
#include "EnginePacket.h"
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

constexpr int kCloseGraceMs = 1000;
const QString kMainNamespace = QStringLiteral("/");

} // namespace

ServerSocket::ServerSocket(std::unique_ptr<QWebSocket> socket, const ServerOptions& options,
                           QObject* parent)
    : QObject(parent)
    , _socket(std::move(socket))
    , _options(options)
    , _peerAddress(_socket->peerAddress())
    , _engineId(newSessionId())
    , _id(newSessionId())
    , _decoder({options.maxPayload, options.maxAttachments})
    , _coalescer(this) {
    for (QTimer* timer : {&_pingTimer, &_pongTimer, &_connectTimer, &_attachmentTimer}) {
        timer->setSingleShot(true);
    }
    connect(&_pingTimer, &QTimer::timeout, this, &ServerSocket::_sendPing);
    connect(&_pongTimer, &QTimer::timeout, this,
            [this] { _close(QStringLiteral("ping timeout")); });
    connect(&_connectTimer, &QTimer::timeout, this,
            [this] { _close(QStringLiteral("connect timeout")); });
    connect(&_attachmentTimer, &QTimer::timeout, this,
            [this] { _protocolError(QStringLiteral("attachments never arrived")); });

    _coalescer.attach(_socket.get());
    _socket->setMaxAllowedIncomingMessageSize(socketLimit(options.maxPayload));
    _socket->setMaxAllowedIncomingFrameSize(socketLimit(options.maxPayload));
    connect(_socket.get(), &QWebSocket::textMessageReceived, this, &ServerSocket::_onText);
    connect(_socket.get(), &QWebSocket::binaryMessageReceived, this, &ServerSocket::_onBinary);
    connect(_socket.get(), &QWebSocket::disconnected, this,
            [this] { _close(QStringLiteral("transport close")); });

    const EngineHandshake handshake{
        _engineId, {}, options.pingInterval, options.pingTimeout, options.maxPayload};
    _writeEngineText(EnginePacket::text(EnginePacket::Type::Open, handshake.toJson()).encodeText());
    _pingTimer.start(options.pingInterval);
    _connectTimer.start(options.connectTimeout);
}

ServerSocket::~ServerSocket() {
    if (_socket) {
        QObject::disconnect(_socket.get(), nullptr, this, nullptr);
    }
}

void ServerSocket::on(const QString& event, Handler handler) {
    if (handler) {
        _router.on(event,
                   [handler = std::move(handler)](const Args& args, const Ack&) { handler(args); });
    }
}

void ServerSocket::on(const QString& event, AckHandler handler) {
    _router.on(event, std::move(handler));
}

void ServerSocket::off(const QString& event) {
    _router.off(event);
}

void ServerSocket::emitEvent(const QString& event, const Args& args) {
    if (_connected) {
        _send(Packet::event(kMainNamespace, event, args));
    }
}

void ServerSocket::emitWithAck(const QString& event, const Args& args, AckCallback callback) {
    if (_connected) {
        _send(Packet::event(kMainNamespace, event, args, _router.expectAck(std::move(callback))));
    }
}

void ServerSocket::disconnect() {
    if (_closed) {
        return;
    }
    if (_connected) {
        _send({Packet::Type::Disconnect, kMainNamespace, {}, {}});
    }
    _close(QStringLiteral("server namespace disconnect"));
}

void ServerSocket::setTransportOwner(const QObject* owner) {
    if (_socket) {
        _coalescer.attach(_socket.get(), owner);
    }
}

void ServerSocket::_onText(const QString& message) {
    _coalescer.countMessage();
    const QByteArray frame = message.toUtf8();
    const auto decoded = EnginePacket::decodeText(frame, _options.maxPayload);
    if (!decoded) {
        _protocolError(decoded.error, frame.size() > _options.maxPayload
                                          ? QWebSocketProtocol::CloseCodeTooMuchData
                                          : QWebSocketProtocol::CloseCodeProtocolError);
        return;
    }
    _onEnginePacket(*decoded.value);
}

void ServerSocket::_onBinary(const QByteArray& message) {
    _coalescer.countMessage();
    if (message.size() > _options.maxPayload) {
        _protocolError(QStringLiteral("binary frame exceeds the maximum payload"),
                       QWebSocketProtocol::CloseCodeTooMuchData);
        return;
    }
    _onDecoded(_decoder.addBinary(message));
}

void ServerSocket::_onEnginePacket(const EnginePacket& packet) {
    using Type = EnginePacket::Type;
    switch (packet.type) {
    case Type::Pong:
        _pongTimer.stop();
        _pingTimer.start(_options.pingInterval);
        break;
    case Type::Ping:
        _writeEngineText(EnginePacket::text(Type::Pong, packet.data).encodeText());
        break;
    case Type::Message:
        _onDecoded(_decoder.addText(packet.data));
        break;
    case Type::Close:
        _close(QStringLiteral("transport close"));
        break;
    case Type::Open:
        _protocolError(QStringLiteral("open packet from a client"));
        break;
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

void ServerSocket::_onPacket(const Packet& packet) {
    if (packet.type == Packet::Type::Connect) {
        _onConnect(packet);
        return;
    }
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
    if (packet.nsp != kMainNamespace) {
        Value error;
        error.insert(QStringLiteral("message"), QStringLiteral("Invalid namespace"));
        const EncodedPacket refusal =
            PacketEncoder::encode({Packet::Type::ConnectError, packet.nsp, {}, error});
        _writeEngineText(
            EnginePacket::text(EnginePacket::Type::Message, refusal.text).encodeText());
        return;
    }
    if (_connected) {
        return;
    }
    _connected = true;
    _connectTimer.stop();
    _auth = packet.data.value_or(Value());
    Value answer;
    answer.insert(QStringLiteral("sid"), _id);
    _send({Packet::Type::Connect, kMainNamespace, {}, answer});
    emit joined();
}

void ServerSocket::_sendPing() {
    _writeEngineText(EnginePacket::text(EnginePacket::Type::Ping).encodeText());
    _pongTimer.start(_options.pingTimeout);
}

void ServerSocket::_protocolError(const QString& reason, QWebSocketProtocol::CloseCode code) {
    qCWarning(lcSocketIo) << "protocol error from a client:" << reason;
    _close(QStringLiteral("parse error"), code, reason);
}

void ServerSocket::_close(const QString& reason, QWebSocketProtocol::CloseCode code,
                          const QString& closeReason) {
    if (_closed) {
        return;
    }
    _closed = true;
    _connected = false;
    for (QTimer* timer : {&_pingTimer, &_pongTimer, &_connectTimer, &_attachmentTimer}) {
        timer->stop();
    }
    _decoder.reset();
    _coalescer.detach();
    QWebSocket* socket = _socket.release();
    QObject::disconnect(socket, nullptr, this, nullptr);
    // Outlives this object for the closing handshake, so that the last frames still leave.
    socket->setParent(parent());
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kCloseGraceMs, socket, &QObject::deleteLater);
    // A close reason has at most 123 bytes.
    socket->close(code, closeReason.left(100));
    emit disconnected(reason);
}

void ServerSocket::_send(const Packet& packet) {
    if (_closed) {
        return;
    }
    const EncodedPacket encoded = PacketEncoder::encode(packet);
    _writeEngineText(EnginePacket::text(EnginePacket::Type::Message, encoded.text).encodeText());
    for (const auto& attachment : encoded.attachments) {
        _socket->sendBinaryMessage(attachment);
    }
}

void ServerSocket::_writeEngineText(const QByteArray& frame) {
    if (_socket) {
        _socket->sendTextMessage(QString::fromUtf8(frame));
    }
}

} // namespace sio
