// SPDX-License-Identifier: MIT
#pragma once

#include "ServerOptions.h"
#include "ServerSocket.h"

#include <QList>
#include <QObject>

class QHttpServer;

namespace sio {

// The server half, attached to an HTTP server that has not started listening yet: takes
// the WebSocket upgrades on the Socket.IO path and announces each client that joins the
// main namespace. Every connection is served on the thread of the HTTP server.
class Server : public QObject {
    Q_OBJECT

public:
    Server(QHttpServer& http, ServerOptions options = {}, QObject* parent = nullptr);
    ~Server() override;

    // The clients that joined and have not disconnected.
    [[nodiscard]] QList<ServerSocket*> sockets() const;
    [[nodiscard]] const ServerOptions& options() const { return _options; }
    // Disconnects every client.
    void disconnectAll();

signals:
    // Attach handlers right away: the client's events follow from the event loop.
    void newConnection(sio::ServerSocket* socket);

private:
    void _acceptPending();

    QHttpServer& _http;
    ServerOptions _options;
    QList<ServerSocket*> _sessions;
};

} // namespace sio
