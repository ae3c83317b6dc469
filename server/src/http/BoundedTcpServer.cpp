// SPDX-License-Identifier: MIT
#include "http/BoundedTcpServer.h"

#include <QTcpSocket>

namespace kavex::server {

namespace {

// Watches one connection. Connected before the HTTP layer, so it sees each chunk first.
class RequestBudget : public QObject {
public:
    RequestBudget(QTcpSocket* socket, qint64 limit)
        : QObject(socket)
        , _socket(socket)
        , _limit(limit) {
        connect(socket, &QTcpSocket::readyRead, this, &RequestBudget::_onReadyRead);
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { _received = 0; });
    }

private:
    void _onReadyRead() {
        if (_exceeded) {
            _socket->readAll();
            return;
        }
        if (_received == 0) {
            const QByteArray head = _socket->peek(8192).toLower();
            if (head.contains("\r\nupgrade: websocket")) {
                // From here on the WebSocket and its own limits own the connection.
                QObject::disconnect(_socket, nullptr, this, nullptr);
                return;
            }
        }
        _received += _socket->bytesAvailable();
        if (_received > _limit) {
            _exceeded = true;
            _socket->readAll();
            _socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\n"
                           "Content-Length: 36\r\nConnection: close\r\n\r\n"
                           "{\"error\":\"the request is too large\"}");
            _socket->disconnectFromHost();
        }
    }

    QTcpSocket* _socket;
    qint64 _limit;
    qint64 _received = 0;
    bool _exceeded = false;
};

} // namespace

BoundedTcpServer::BoundedTcpServer(qint64 maxRequestBytes, QObject* parent)
    : QTcpServer(parent)
    , _maxRequestBytes(maxRequestBytes) {}

QTcpSocket* BoundedTcpServer::nextPendingConnection() {
    QTcpSocket* socket = QTcpServer::nextPendingConnection();
    if (socket) {
        new RequestBudget(socket, _maxRequestBytes);
    }
    return socket;
}

} // namespace kavex::server
