// SPDX-License-Identifier: MIT
#pragma once

#include "http/TrustedProxies.h"

#include <QHash>
#include <QHostAddress>
#include <QPair>
#include <QStringList>
#include <QTcpServer>

namespace kavex::server {

// What one listener lets its clients hold.
struct ConnectionLimits {
    // Bytes a connection may send before it gets an answer.
    qint64 maxRequestBytes = 1 << 20;
    int maxConnections = 20000;
    int maxConnectionsPerAddress = 500;
    // A request must arrive whole this soon after the connection opens or the last answer.
    int requestTimeoutMs = 30000;
    // The only path on which a WebSocket upgrade leaves the HTTP limits, e.g. "/socket.io/".
    QString socketPath;
    // Web origins allowed to open WebSockets besides our own; a client without an Origin
    // (a native app) is always allowed.
    QStringList allowedOrigins;
    // Balancers: all their clients arrive from their address, so the per-address cap is not
    // theirs (the cap in all still is).
    TrustedProxies trustedProxies;
};

// The HTTP layer reads a whole request into memory before any handler sees it. This
// listener bounds what clients may hold: connections in all and per address, the bytes
// of a request (answered 413), and the time it may take to arrive (answered 408). Only a
// genuine WebSocket upgrade on the Socket.IO path, from an allowed origin, is handed to
// the WebSocket and its own frame limits.
class BoundedTcpServer : public QTcpServer {
    Q_OBJECT

public:
    explicit BoundedTcpServer(ConnectionLimits limits, QObject* parent = nullptr);

    QTcpSocket* nextPendingConnection() override;
    [[nodiscard]] int openConnections() const { return _open; }
    // The socket of a connection that left the HTTP limits as a WebSocket upgrade, once;
    // null when there is none from that peer.
    [[nodiscard]] QTcpSocket* takeUpgraded(const QHostAddress& peer, quint16 port);

    // The system's largest listen queue, or a common default when it cannot be read.
    [[nodiscard]] static int systemBacklog();

private:
    ConnectionLimits _limits;
    int _open = 0;
    QHash<QString, int> _perAddress;
    QHash<QPair<QString, quint16>, QTcpSocket*> _upgraded;
};

} // namespace kavex::server
