// SPDX-License-Identifier: MIT
#include "Client.h"

#include "ClientEndpoint.h"
#include "EngineHandshake.h"
#include "Logging.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QWebSocket>

namespace sio {

namespace {

// The WebSocket layer stops only frames far beyond the payload limit, so that memory stays
// bounded; those merely above it reach the decoder, which names the protocol error.
quint64 socketLimit(qsizetype maxPayload) {
    // Keeps a client connected to one Socket.IO namespace over a WebSocket and passes packets
    // between the server and the registered handlers. Incoming packets go from the engine through
    // the handshake check and the decoder to _onPacket, which hands events and acks to the router.
    // Outgoing ones go through _send, which writes, queues or drops them depending on _state. A
    // lost connection ends in _lose, which closes the transport, tells the owner and then arms the
    // reconnect timer. Signals can run owner code that deletes the client, so the reconnect path
    // checks a guard before it goes on.
    return quint64(maxPayload) * 2 + 1024;
}

} // namespace

// The options are moved into their member first and the later initialisers read that member, so
// _options must stay declared ahead of the decoder, the engine and the backoff.
Client::Client(const QUrl& origin, ClientOptions options, QObject* parent)
    : QObject(parent)
    , _options(std::move(options))
    , _decoder({_options.maxPayload, _options.maxAttachments})
    , _engine({_options.maxPayload, socketLimit(_options.maxPayload)}, this)
    , _backoff(_options.reconnectionDelay, _options.reconnectionDelayMax,
               _options.randomizationFactor) {
    // A bad address is only remembered here. No handler is attached yet, so _openTransport reports
    // it later.
    _endpoint = clientEndpoint(origin, _options, _invalidEndpoint);
    for (QTimer* timer : {&_connectTimer, &_attachmentTimer, &_reconnectTimer}) {
        timer->setSingleShot(true);
    }
    QObject::connect(&_connectTimer, &QTimer::timeout, this, [this] { _lose("timeout"); });
    QObject::connect(&_engine, &EngineSocket::heartbeatLost, this,
                     [this] { _lose("ping timeout"); });
    QObject::connect(&_engine, &EngineSocket::packetReceived, this, &Client::_onEnginePacket);
    QObject::connect(&_engine, &EngineSocket::protocolError, this,
                     [this](const QString& reason) { _protocolError(reason); });
    QObject::connect(&_engine, &EngineSocket::transportClosed, this,
                     [this] { _lose(QStringLiteral("transport close")); });
    QObject::connect(&_engine, &EngineSocket::transportError, this, &Client::_onTransportError);
    QObject::connect(&_attachmentTimer, &QTimer::timeout, this,
                     [this] { _protocolError("attachments never arrived"); });
    QObject::connect(&_reconnectTimer, &QTimer::timeout, this, [this] {
        // A handler of reconnectAttempt may delete the client, or call open() or disconnect(). The
        // transport is opened only if the client still exists and is still waiting.
        const QPointer<Client> alive(this);
        emit reconnectAttempt(_backoff.attempts());
        if (alive && _state == State::Disconnected) {
            _state = State::Connecting;
            _openTransport();
        }
    });
    if (_options.autoConnect) {
        // Deferred, so that the owner can attach handlers and see even an early failure.
        _state = State::Connecting;
        QTimer::singleShot(0, this, [this] {
            // The owner may have acted before this runs. After disconnect() the state no longer
            // matches, and after disconnect() and open() a socket is already attached, so no
            // second one is opened.
            if (_state == State::Connecting && !_engine.isAttached()) {
                _openTransport();
            }
        });
    }
}

Client::~Client() {
    _closeTransport();
}

void Client::emitEvent(const QString& event, const Args& args) {
    _send(Packet::event(_options.nsp, event, args));
}

void Client::emitWithAck(const QString& event, const Args& args, AckCallback callback) {
    // Returns before the router registers the callback, which would otherwise wait for an answer
    // to a packet that is never sent.
    if (_state == State::Closed || _state == State::Destroyed) {
        return;
    }
    _send(Packet::event(_options.nsp, event, args, _router.expectAck(std::move(callback))));
}

void Client::on(const QString& event, Handler handler) {
    // An empty handler is ignored. Others are wrapped to drop the ack argument, so the router
    // deals with one kind of handler.
    if (handler) {
        _router.on(event,
                   [handler = std::move(handler)](const Args& args, const Ack&) { handler(args); });
    }
}

void Client::on(const QString& event, AckHandler handler) {
    _router.on(event, std::move(handler));
}

void Client::open() {
    // Only a closed or disconnected client can be opened: one that is connecting or connected is
    // left alone, and a destroyed one stays that way.
    if (_state != State::Closed && _state != State::Disconnected) {
        return;
    }
    // Takes over from any pending reconnection and starts counting afresh, so this connection is
    // not announced as a reconnection. Queued packets are kept.
    _reconnectTimer.stop();
    _backoff.reset();
    _reconnecting = false;
    _state = State::Connecting;
    _openTransport();
}

void Client::disconnect() {
    if (_state == State::Destroyed || _state == State::Closed) {
        return;
    }
    const bool wasConnected = _state == State::Connected;
    if (wasConnected) {
        // Sent before the state changes, because _send writes only while connected.
        _send({Packet::Type::Disconnect, _options.nsp, {}, {}});
    }
    // The state changes before the transport closes, so a late signal from the socket finds
    // nothing to do in _lose.
    _state = State::Closed;
    _reconnectTimer.stop();
    _buffer.clear();
    _closeTransport();
    // Breaking off an attempt that never connected is silent.
    if (wasConnected) {
        emit disconnected(QStringLiteral("io client disconnect"));
    }
}

// Ends the client for good without a packet or a signal, since open() refuses this state.
void Client::destroy() {
    if (_state == State::Destroyed) {
        return;
    }
    _state = State::Destroyed;
    _reconnectTimer.stop();
    _buffer.clear();
    _closeTransport();
}

void Client::dispose() {
    // disconnect() has to come first: it does nothing on a destroyed client, so the server and the
    // owner would not be told.
    disconnect();
    destroy();
    _router.clear();
}

void Client::_openTransport() {
    // No retry is scheduled, because the address would be just as invalid the next time.
    if (!_invalidEndpoint.isEmpty()) {
        qCWarning(lcSocketIo) << "cannot connect:" << _invalidEndpoint;
        _state = State::Disconnected;
        emit connectError(_invalidEndpoint);
        return;
    }
    _closeTransport();
    _handshakeDone = false;
    _decoder.reset();
    auto socket = std::make_unique<QWebSocket>(QString(), QWebSocketProtocol::VersionLatest);
    // Ownership moves to the engine, so a plain pointer is kept for opening. The socket is
    // attached before it opens, so the engine is in place for its first signals.
    QWebSocket* webSocket = socket.get();
    _engine.attach(std::move(socket));
    // Runs until the CONNECT answer arrives, so one timeout covers the socket, the handshake and
    // joining the namespace.
    _connectTimer.start(_options.timeout);
    webSocket->open(QNetworkRequest(_endpoint));
}

void Client::_onEnginePacket(const EnginePacket& packet) {
    using Type = EnginePacket::Type;
    // Only the open packet may come first, since it carries the handshake that the rest depends
    // on.
    if (!_handshakeDone && packet.type != Type::Open) {
        _protocolError(packet.binary ? QStringLiteral("binary frame before the handshake")
                                     : QStringLiteral("packet before the handshake"));
        return;
    }
    switch (packet.type) {
    case Type::Open:
        _onHandshake(packet.data);
        break;
    case Type::Close:
        // A close packet counts as a lost connection, so the client may reconnect.
        _lose(QStringLiteral("transport close"));
        break;
    case Type::Message:
        _onDecoded(packet.binary ? _decoder.addBinary(packet.data) : _decoder.addText(packet.data));
        break;
    // The heartbeat takes these once the handshake is done.
    case Type::Ping:
    case Type::Pong:
    case Type::Upgrade:
    case Type::Noop:
        break;
    }
}

void Client::_onHandshake(const QByteArray& json) {
    if (_handshakeDone) {
        _protocolError(QStringLiteral("second handshake"));
        return;
    }
    const auto handshake = EngineHandshake::fromJson(json);
    if (!handshake) {
        _protocolError(handshake.error);
        return;
    }
    _handshakeDone = true;
    // A server that stays silent past its own interval and timeout is gone.
    _engine.expectPings(handshake.value->pingInterval, handshake.value->pingTimeout);
    // Auth data goes along only when it is an object; otherwise CONNECT carries no data.
    const bool withAuth = _options.auth.isObject();
    const Packet connect{Packet::Type::Connect,
                         _options.nsp,
                         {},
                         withAuth ? std::optional<Value>(_options.auth) : std::nullopt};
    // Written directly, because the state is still Connecting and _send would queue the packet
    // that ends that state.
    _write(PacketEncoder::encode(connect));
}

void Client::_onDecoded(PacketDecoder::Result result) {
    switch (result.status) {
    case PacketDecoder::Status::Error:
        _protocolError(result.error);
        break;
    case PacketDecoder::Status::Incomplete:
        // Started at the first missing attachment and not restarted by later ones, so the timeout
        // bounds the whole packet.
        if (!_attachmentTimer.isActive()) {
            _attachmentTimer.start(_options.attachmentTimeout);
        }
        break;
    case PacketDecoder::Status::Complete:
        // Stopped before the packet is handled, since its handlers may delete the client.
        _attachmentTimer.stop();
        _onPacket(result.packet);
        break;
    }
}

void Client::_onPacket(Packet& packet) {
    if (packet.nsp != _options.nsp) {
        return;
    }
    switch (packet.type) {
    case Packet::Type::Connect:
        _onConnectAnswer(packet);
        break;
    case Packet::Type::ConnectError: {
        const Value& data = *packet.data;
        // The refusal may be a plain string or an object with a message field.
        const QString message =
            data.isString() ? data.toString() : data[QStringLiteral("message")].toString();
        // As the reference client does: a refusal is final until open() is called.
        _state = State::Disconnected;
        _reconnectTimer.stop();
        _closeTransport();
        emit connectError(message);
        break;
    }
    case Packet::Type::Disconnect:
        // Bypasses _lose, so a disconnect ordered by the server is not followed by a reconnection.
        if (_state == State::Connected) {
            _state = State::Disconnected;
            _closeTransport();
            emit disconnected(QStringLiteral("io server disconnect"));
        }
        break;
    case Packet::Type::Event:
    case Packet::Type::BinaryEvent:
        // Events that arrive before the CONNECT answer are dropped.
        if (_state == State::Connected) {
            _router.dispatchEvent(
                packet,
                [guard = QPointer<Client>(this)](qint64 id, const Args& args) {
                    // A handler may answer long after the event, when the client could already be
                    // gone.
                    if (guard) {
                        guard->_send(Packet::ack(guard->_options.nsp, id, args));
                    }
                },
                this);
        }
        break;
    case Packet::Type::Ack:
    case Packet::Type::BinaryAck:
        _router.dispatchAck(packet);
        break;
    }
}

void Client::_onConnectAnswer(const Packet& packet) {
    // A repeated answer on a connected client is ignored.
    if (_state != State::Connecting) {
        return;
    }
    const QString sid = packet.data ? (*packet.data)[QStringLiteral("sid")].toString() : QString();
    if (sid.isEmpty()) {
        _protocolError(QStringLiteral("CONNECT answer without a session id"));
        return;
    }
    _sid = sid;
    _state = State::Connected;
    _connectTimer.stop();
    // Both values are saved before they are reset, because the reconnected signal reports them at
    // the end.
    const bool wasReconnecting = _reconnecting;
    const int attempts = _backoff.attempts();
    _reconnecting = false;
    _backoff.reset();
    // The queue goes out in order before connected() is emitted, so earlier packets precede
    // whatever the handlers send.
    const QList<EncodedPacket> pending = std::exchange(_buffer, {});
    for (const auto& encoded : pending) {
        _write(encoded);
    }
    const QPointer<Client> alive(this);
    emit connected();
    if (alive && wasReconnecting) {
        emit reconnected(attempts);
    }
}

void Client::_onTransportError(QAbstractSocket::SocketError error, const QString& detail) {
    // The server closing the connection is treated as an ordinary close and not logged as an
    // error.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        _lose(QStringLiteral("transport close"));
        return;
    }
    qCInfo(lcSocketIo) << "transport error:" << detail;
    _lose(QStringLiteral("transport error"));
}

void Client::_protocolError(const QString& reason) {
    // The details go to the log, while the owner only sees "parse error".
    qCWarning(lcSocketIo) << "protocol error:" << reason;
    _lose(QStringLiteral("parse error"));
}

void Client::_lose(const QString& reason) {
    // One failure can be reported more than once, for example as an error and then a close. Only
    // the first report gets past this test.
    if (_state != State::Connecting && _state != State::Connected) {
        return;
    }
    const bool wasConnected = _state == State::Connected;
    _state = State::Disconnected;
    _closeTransport();
    const QPointer<Client> alive(this);
    if (wasConnected) {
        emit disconnected(reason);
    } else {
        emit connectError(reason);
    }
    // A handler may have deleted the client or called open() or disconnect(), and then no retry
    // may be scheduled.
    if (alive && _state == State::Disconnected) {
        _scheduleReconnect();
    }
}

void Client::_scheduleReconnect() {
    if (!_options.reconnection) {
        return;
    }
    // A negative limit means no limit. With a limit of 3, the first three losses each schedule a
    // retry and the fourth gives up.
    if (_options.reconnectionAttempts >= 0 &&
        _backoff.attempts() >= _options.reconnectionAttempts) {
        _backoff.reset();
        _reconnecting = false;
        emit reconnectFailed();
        return;
    }
    // Also set when the very first connection failed, so a later success is still announced as a
    // reconnection.
    _reconnecting = true;
    _reconnectTimer.start(_backoff.duration());
}

// Shared teardown that leaves _state alone, so callers set the state themselves. It drops a
// half-received packet along with the timers.
void Client::_closeTransport() {
    _connectTimer.stop();
    _attachmentTimer.stop();
    _decoder.reset();
    _handshakeDone = false;
    _engine.close(this);
}

void Client::_send(const Packet& packet) {
    switch (_state) {
    case State::Connected:
        _write(PacketEncoder::encode(packet));
        break;
    case State::Connecting:
    case State::Disconnected:
        // Packets are encoded when they are queued and wait here until the next CONNECT answer.
        _buffer.append(PacketEncoder::encode(packet));
        break;
    case State::Closed:
    case State::Destroyed:
        break;
    }
}

void Client::_write(const EncodedPacket& encoded) {
    _engine.sendMessage(encoded);
}

} // namespace sio
