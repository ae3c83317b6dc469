// SPDX-License-Identifier: MIT
#include "http/BoundedTcpServer.h"

#include "http/RequestMeter.h"

#include <QFile>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace kavex::server {

namespace {

// Bounds what clients may hold before the HTTP layer gets their data. nextPendingConnection()
// turns away connections over the caps and gives each other one a RequestBudget, which passes
// arriving bytes to a RequestMeter and runs a deadline. The verdict lets the data through, answers
// with an error and closes, or files the socket in _upgraded, where takeUpgraded() finds it by
// peer address and port. A connection counts as open until its socket is destroyed, not merely
// disconnected.
constexpr int kRefusalGraceMs = 1000;

QByteArray plainReply(const char* status, const QByteArray& json,
                      const QByteArray& extraHeaders = {}) {
    return QByteArray("HTTP/1.1 ") + status +
           "\r\nContent-Type: application/json\r\nX-Content-Type-Options: nosniff\r\n"
           "Cache-Control: no-store\r\n" +
           extraHeaders + "Content-Length: " + QByteArray::number(json.size()) +
           "\r\nConnection: close\r\n\r\n" + json;
}

// Answers and closes a connection we will not serve, without waiting long for the peer.
void refuse(QTcpSocket* socket, const QByteArray& reply) {
    // A closing socket keeps reading: with a small buffer the rest stays with the sender.
    socket->setReadBufferSize(4096);
    socket->write(reply);
    // Closes only after the queued reply is written; the timer below cuts off a peer that does not
    // take it in time.
    socket->disconnectFromHost();
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(kRefusalGraceMs, socket, [guard] {
        if (guard) {
            guard->abort();
        }
    });
}

// Watches one connection. Connected before the HTTP layer, so it sees each chunk first.
class RequestBudget : public QObject {
public:
    RequestBudget(QTcpSocket* socket, const ConnectionLimits& limits,
                  std::function<void()> onHandOver)
        : QObject(socket)
        , _socket(socket)
        , _meter(limits)
        , _deadline(this)
        , _onHandOver(std::move(onHandOver)) {
        connect(socket, &QTcpSocket::readyRead, this, &RequestBudget::_onReadyRead);
        // Any written bytes count as an answer: they clear the byte count and start a new
        // deadline, so a connection that then stays idle also ends with a 408.
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            _meter.answered();
            _deadline.start();
        });
        _deadline.setSingleShot(true);
        _deadline.setInterval(limits.requestTimeoutMs);
        connect(&_deadline, &QTimer::timeout, this, [this] {
            _refuse(plainReply("408 Request Timeout",
                               "{\"error\":\"the request took too long to arrive\"}"));
        });
        _deadline.start();
    }

private:
    void _onReadyRead() {
        // Late bytes are emptied here, so slots that run after this one find nothing to read.
        if (_refused) {
            _socket->readAll();
            return;
        }
        using Verdict = RequestMeter::Verdict;
        // peek() leaves the bytes for the HTTP layer. Only as much as a head may need is copied,
        // while the full number available is charged to the budget.
        switch (
            _meter.onData(_socket->peek(RequestMeter::kMaxHead + 4), _socket->bytesAvailable())) {
        case Verdict::Continue:
            break;
        case Verdict::HandOver:
            // From here on the WebSocket and its own limits own the connection.
            _deadline.stop();
            // This drops the bytesWritten handler too, which would otherwise restart the deadline
            // at the WebSocket's first write.
            QObject::disconnect(_socket, nullptr, this, nullptr);
            _onHandOver();
            break;
        case Verdict::TooLarge:
            _refuse(
                plainReply("413 Payload Too Large", "{\"error\":\"the request is too large\"}"));
            break;
        case Verdict::HeadTooLarge:
            _refuse(plainReply("431 Request Header Fields Too Large",
                               "{\"error\":\"the request head is too large\"}"));
            break;
        case Verdict::WrongOrigin:
            _refuse(plainReply("403 Forbidden",
                               "{\"error\":\"WebSockets from this origin are not allowed\"}"));
            break;
        }
    }

    void _refuse(const QByteArray& reply) {
        _refused = true;
        _deadline.stop();
        // Emptied before the reply, so that the HTTP layer finds no request left to answer.
        _socket->readAll();
        refuse(_socket, reply);
    }

    QTcpSocket* _socket;
    RequestMeter _meter;
    QTimer _deadline;
    std::function<void()> _onHandOver;
    bool _refused = false;
};

} // namespace

BoundedTcpServer::BoundedTcpServer(ConnectionLimits limits, QObject* parent)
    : QTcpServer(parent)
    , _limits(std::move(limits)) {}

QTcpSocket* BoundedTcpServer::takeUpgraded(const QHostAddress& peer, quint16 port) {
    // take() removes the entry, so a second call for the same peer gives null.
    return _upgraded.take({peer.toString(), port});
}

int BoundedTcpServer::systemBacklog() {
    QFile file(QStringLiteral("/proc/sys/net/core/somaxconn"));
    bool ok = false;
    const int value = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt(&ok) : 0;
    // A file that cannot be read, text that is not a number, and zero all give 4096.
    return ok && value > 0 ? value : 4096;
}

QTcpSocket* BoundedTcpServer::nextPendingConnection() {
    // A refused connection does not end the loop: the caller gets the next acceptable one, or null
    // once the queue is empty.
    while (QTcpSocket* socket = QTcpServer::nextPendingConnection()) {
        const QString address = socket->peerAddress().toString();
        if (_open >= _limits.maxConnections ||
            (_perAddress.value(address) >= _limits.maxConnectionsPerAddress &&
             !_limits.trustedProxies.contains(socket->peerAddress()))) {
            // The caller never sees a refused socket and it is not counted, so it has to delete
            // itself.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            refuse(socket, plainReply("503 Service Unavailable",
                                      "{\"error\":\"too many connections; try again later\"}",
                                      "Retry-After: 5\r\n"));
            continue;
        }
        ++_open;
        ++_perAddress[address];
        const QPair<QString, quint16> peer{address, socket->peerPort()};
        // The peer is captured beforehand because destroyed comes from the QObject destructor,
        // when the socket can no longer be asked; its pointer is only compared.
        connect(socket, &QObject::destroyed, this, [this, address, peer, socket] {
            --_open;
            if (--_perAddress[address] <= 0) {
                _perAddress.remove(address);
            }
            // The same address and port may belong to a newer socket by now, whose entry must
            // stay.
            if (_upgraded.value(peer) == socket) {
                _upgraded.remove(peer);
            }
        });
        // The socket owns the budget as its parent. It is made before the socket is returned, so
        // its slot runs ahead of those the caller connects.
        new RequestBudget(socket, _limits,
                          [this, peer, socket] { _upgraded.insert(peer, socket); });
        return socket;
    }
    return nullptr;
}

} // namespace kavex::server
