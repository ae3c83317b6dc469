// SPDX-License-Identifier: MIT
#pragma once

#include <QTcpServer>

namespace kavex::server {

// The HTTP layer reads a whole request into memory before any handler sees it. This
// listener caps how much one connection may send before it gets an answer, so that an
// endless body cannot exhaust memory; the connection is answered 413 and closed. A
// WebSocket upgrade is left to the WebSocket's own frame limits.
class BoundedTcpServer : public QTcpServer {
    Q_OBJECT

public:
    explicit BoundedTcpServer(qint64 maxRequestBytes, QObject* parent = nullptr);

    QTcpSocket* nextPendingConnection() override;

private:
    qint64 _maxRequestBytes;
};

} // namespace kavex::server
