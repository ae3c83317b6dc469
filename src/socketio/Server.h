// SPDX-License-Identifier: MIT
#pragma once

#include "ServerOptions.h"
#include "ServerSocket.h"

#include <QList>
#include <QMutex>
#include <QObject>

#include <functional>
#include <memory>

class QAbstractSocket;
class QHttpServer;
class QWebSocket;

namespace sio {

// The server half, attached to an HTTP server that has not started listening yet: takes
// the WebSocket upgrades on the Socket.IO path and announces each client that joins the
// main namespace. Connections are served on the thread of the HTTP server, or, when the
// options ask for several threads, each on one of the server's own threads.
class ServerThreads;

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

    // The threads that serve connections: 0 when they are served on the HTTP server's.
    [[nodiscard]] int threadCount() const;
    // An object on thread index: what is to serve its connections lives there.
    [[nodiscard]] QObject* threadHome(int index) const;
    // Runs job on each of the threads and returns when all have run it.
    void runOnEachThread(const std::function<void(int index)>& job);
    // Deletes what lives on the threads and stops them; connections end without a word.
    void stopThreads();
    // Finds the TCP socket under a WebSocket the HTTP server upgraded (it keeps it out of
    // reach), so that reads can be coalesced and the socket can move to another thread;
    // without it, a server with threads of its own cannot serve the connection.
    using TransportLookup = std::function<QAbstractSocket*(const QWebSocket&)>;
    void setTransportLookup(TransportLookup lookup) { _transportLookup = std::move(lookup); }

signals:
    // Attach handlers right away: the client's events follow from the event loop. With
    // threads of its own, it is emitted on the connection's thread: connect directly.
    void newConnection(sio::ServerSocket* socket);

private:
    void _acceptPending();
    void _serveOnThread(std::unique_ptr<QWebSocket> socket, QAbstractSocket* transport);
    void _track(ServerSocket* session);
    void _untrack(ServerSocket* session);

    QHttpServer& _http;
    TransportLookup _transportLookup;
    ServerOptions _options;
    std::unique_ptr<ServerThreads> _threads;
    mutable QMutex _sessionsLock;
    QList<ServerSocket*> _sessions;
};

} // namespace sio
