// SPDX-License-Identifier: MIT
#include "EngineSocket.h"

#include <QWebSocket>

namespace sio {

namespace {

// How long a closing transport may wait for the peer's closing handshake.
constexpr int kCloseGraceMs = 1000;
// A close reason has at most 123 bytes.
constexpr qsizetype kMaxCloseReason = 100;
// Close codes from here on are not the protocol's, and not among CloseCode's values.
constexpr quint16 kFirstApplicationCode = 3000;

} // namespace

EngineSocket::EngineSocket(Limits limits, QObject* parent)
    : QObject(parent)
    , _limits(limits)
    , _coalescer(this) {
    for (QTimer* timer : {&_pingTimer, &_deadlineTimer}) {
        timer->setSingleShot(true);
    }
    connect(&_pingTimer, &QTimer::timeout, this, &EngineSocket::_sendPing);
    connect(&_deadlineTimer, &QTimer::timeout, this, &EngineSocket::heartbeatLost);
}

EngineSocket::~EngineSocket() {
    _stopReading();
    if (_socket) {
        QObject::disconnect(_socket.get(), nullptr, this, nullptr);
    }
}

void EngineSocket::attach(std::unique_ptr<QWebSocket> socket, const QObject* transportOwner) {
    if (_socket) {
        QObject::disconnect(_socket.get(), nullptr, this, nullptr);
    }
    _stopHeartbeat();
    _stopReading();
    // A new transport is written and read the usual way until it is made known.
    _writer.setTransport(nullptr);
    _socket = std::move(socket);
    // A parent keeps the WebSocket on this object's thread.
    _socket->setParent(this);
    _coalescer.attach(_socket.get(), transportOwner);
    _socket->setMaxAllowedIncomingMessageSize(_limits.socketLimit);
    _socket->setMaxAllowedIncomingFrameSize(_limits.socketLimit);
    QWebSocket* webSocket = _socket.get();
    connect(webSocket, &QWebSocket::textMessageReceived, this, &EngineSocket::_onText);
    connect(webSocket, &QWebSocket::binaryMessageReceived, this, &EngineSocket::_onBinary);
    connect(webSocket, &QWebSocket::disconnected, this, &EngineSocket::transportClosed);
    connect(webSocket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, webSocket](QAbstractSocket::SocketError error) {
                emit transportError(error, webSocket->errorString());
            });
}

void EngineSocket::setTransportOwner(const QObject* transportOwner) {
    if (_socket) {
        _coalescer.attach(_socket.get(), transportOwner);
        QAbstractSocket* transport = ReadCoalescer::transportOf(*_socket, transportOwner);
        _writer.setTransport(transport);
        _readDirectly(transport);
    }
}

void EngineSocket::setTransport(QAbstractSocket* transport) {
    _coalescer.setTransport(transport);
    _writer.setTransport(transport);
    _readDirectly(transport);
}

void EngineSocket::send(const EnginePacket& packet) {
    if (!_socket) {
        return;
    }
    _coalescer.noteSent();
    if (packet.binary) {
        if (!_writer.write(*_socket, true, {}, packet.data)) {
            _socket->sendBinaryMessage(packet.data);
        }
        return;
    }
    const char type = packet.typeDigit();
    if (!_writer.write(*_socket, false, QByteArrayView(&type, 1), packet.data)) {
        _socket->sendTextMessage(QString::fromUtf8(packet.encodeText()));
    }
}

void EngineSocket::sendMessage(const EncodedPacket& encoded) {
    if (!_socket) {
        return;
    }
    send(EnginePacket::text(EnginePacket::Type::Message, encoded.text));
    for (const auto& attachment : encoded.attachments) {
        send(EnginePacket::binaryMessage(attachment));
    }
}

void EngineSocket::startPinging(int interval, int timeout) {
    _heartbeat = Heartbeat::Pinging;
    _pingInterval = interval;
    _pingTimeout = timeout;
    _deadlineTimer.stop();
    _pingTimer.start(interval);
}

void EngineSocket::expectPings(int interval, int timeout) {
    _heartbeat = Heartbeat::AnsweringPings;
    _pingInterval = interval;
    _pingTimeout = timeout;
    _pingTimer.stop();
    _deadlineTimer.start(interval + timeout);
}

void EngineSocket::close(QObject* keeper, QWebSocketProtocol::CloseCode code,
                         const QString& reason) {
    _stopHeartbeat();
    _coalescer.detach();
    _writer.setTransport(nullptr);
    _stopReading();
    if (!_socket) {
        return;
    }
    QWebSocket* socket = _socket.release();
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->setParent(keeper);
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kCloseGraceMs, socket, &QObject::deleteLater);
    socket->close(code, reason.left(kMaxCloseReason));
}

void EngineSocket::_onText(const QString& message) {
    _onTextBytes(message.toUtf8());
}

void EngineSocket::_onTextBytes(QByteArrayView frame) {
    _coalescer.countMessage();
    const auto decoded = EnginePacket::decodeText(frame, _limits.maxPayload);
    if (!decoded) {
        emit protocolError(decoded.error, frame.size() > _limits.maxPayload
                                              ? QWebSocketProtocol::CloseCodeTooMuchData
                                              : QWebSocketProtocol::CloseCodeProtocolError);
        return;
    }
    _onPacket(*decoded.value);
}

void EngineSocket::_onBinary(const QByteArray& message) {
    _coalescer.countMessage();
    if (message.size() > _limits.maxPayload) {
        emit protocolError(QStringLiteral("binary frame exceeds the maximum payload"),
                           QWebSocketProtocol::CloseCodeTooMuchData);
        return;
    }
    _onPacket(EnginePacket::binaryMessage(message));
}

void EngineSocket::_onPacket(const EnginePacket& packet) {
    using Type = EnginePacket::Type;
    if (_heartbeat != Heartbeat::None && packet.type == Type::Ping) {
        if (_heartbeat == Heartbeat::AnsweringPings) {
            _deadlineTimer.start(_pingInterval + _pingTimeout);
        }
        send(EnginePacket::text(Type::Pong, packet.data));
        return;
    }
    if (_heartbeat != Heartbeat::None && packet.type == Type::Pong) {
        if (_heartbeat == Heartbeat::Pinging) {
            _deadlineTimer.stop();
            _pingTimer.start(_pingInterval);
        }
        return;
    }
    emit packetReceived(packet);
}

void EngineSocket::_sendPing() {
    send(EnginePacket::text(EnginePacket::Type::Ping));
    _deadlineTimer.start(_pingTimeout);
}

// Takes the reading of a plain TCP socket over from the WebSocket, which keeps writing the
// frames we do not write ourselves, the closing handshake, and telling of the end.
void EngineSocket::_readDirectly(QAbstractSocket* transport) {
    if (!_socket || transport == nullptr || !_writer.isOn() || _readTransport == transport) {
        return;
    }
    _stopReading();
    // Everything the WebSocket has connected to the socket's readyRead is its reading.
    QObject::disconnect(transport, &QAbstractSocket::readyRead, _socket.get(), nullptr);
    _reader = std::make_unique<FrameReader>(_limits.socketLimit);
    _readTransport = transport;
    _readConnection =
        connect(transport, &QAbstractSocket::readyRead, this, &EngineSocket::_readFrames);
    // Bytes that came with the handshake are read once the caller is done setting up.
    if (transport->bytesAvailable() > 0) {
        QMetaObject::invokeMethod(this, &EngineSocket::_readFrames, Qt::QueuedConnection);
    }
}

void EngineSocket::_readFrames() {
    QAbstractSocket* transport = _readTransport.data();
    if (transport == nullptr || !_reader || !_socket) {
        return;
    }
    // All that is there is taken at each wake-up: nothing is left for a late reader.
    _reader->readFrom(*transport);
    const QPointer<EngineSocket> alive(this);
    for (;;) {
        const FrameReader::Item item = _reader->next();
        using Kind = FrameReader::Kind;
        switch (item.kind) {
        case Kind::None:
            return;
        case Kind::Text:
            _onTextBytes(item.payload);
            break;
        case Kind::Binary:
            _onBinary(item.payload.toByteArray());
            break;
        case Kind::Ping:
            _writer.writePong(*_socket, item.payload);
            break;
        case Kind::Pong:
            break;
        case Kind::Close:
        case Kind::Error: {
            // As the WebSocket does: the close frame (the peer's code echoed, or ours for
            // the breach), then the end of the TCP connection, which it reports.
            _stopReading();
            // An application's code (3000 and up) is answered with a plain normal close.
            const auto code = item.code < kFirstApplicationCode
                                  ? QWebSocketProtocol::CloseCode(item.code)
                                  : QWebSocketProtocol::CloseCodeNormal;
            _socket->close(code, item.reason.left(kMaxCloseReason));
            return;
        }
        }
        // A packet's handler may have closed the session, or dropped this object.
        if (!alive || !_reader) {
            return;
        }
    }
}

void EngineSocket::_stopReading() {
    QObject::disconnect(_readConnection);
    _readTransport.clear();
    _reader.reset();
}

void EngineSocket::_stopHeartbeat() {
    _heartbeat = Heartbeat::None;
    _pingTimer.stop();
    _deadlineTimer.stop();
}

} // namespace sio
