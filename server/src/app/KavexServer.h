// SPDX-License-Identifier: MIT
#pragma once

#include "app/ServerConfig.h"
#include "storage/Repository.h"

#include <QHttpServer>
#include <QObject>

#include <atomic>
#include <memory>
#include <vector>

namespace sio {
class Server;
}

namespace kavex::server {

class BoundedTcpServer;
struct Guards;
class HealthCheck;
class QueryService;
class RestApi;
class StorageWorker;
class WebSite;

// The whole backend in one object: storage, the REST endpoints, the streaming answer
// channel and the website on one HTTP listener.
class KavexServer : public QObject {
    Q_OBJECT

public:
    explicit KavexServer(ServerConfig config, QObject* parent = nullptr);
    ~KavexServer() override;

    // Opens the storage and starts listening; throws StorageError or ConfigError.
    void start();
    // Stops accepting connections and reports draining on /health; running answers go on
    // until they end or graceMs passes, when they are stopped. Then drained() is emitted.
    void drain(int graceMs);
    // Stops accepting connections and stops every running answer, keeping what each has
    // produced. The storage stays open until close().
    void stop();
    // Disconnects every client and closes the storage.
    void close();

    [[nodiscard]] quint16 port() const { return _port; }
    // Where clients reach us, e.g. http://127.0.0.1:8765.
    [[nodiscard]] QString origin() const { return _origin; }
    [[nodiscard]] const ServerConfig& config() const { return _config; }
    [[nodiscard]] Repository& repository() { return *_repository; }
    [[nodiscard]] int runningAnswers() const;
    // Connections the listener holds, WebSockets included.
    [[nodiscard]] int openConnections() const;

signals:
    void drained();

private:
    void _finishDrain();
    void _startQueries();
    void _deleteQueries();
    // Runs job with each answer service on its thread, and returns when all have run it.
    void _onEachQueryService(const std::function<void(QueryService&)>& job);

    ServerConfig _config;
    std::unique_ptr<Repository> _repository;
    QHttpServer _http;
    BoundedTcpServer* _tcp = nullptr;
    std::unique_ptr<Guards> _guards;
    // The answer channel's storage, on its own thread: shut down after the services.
    std::unique_ptr<StorageWorker> _storage;
    std::unique_ptr<sio::Server> _sockets;
    // One per thread of _sockets, each living on its thread.
    std::vector<QueryService*> _queries;
    std::atomic<int> _runningAnswers{0};
    std::unique_ptr<RestApi> _rest;
    std::unique_ptr<WebSite> _web;
    std::unique_ptr<HealthCheck> _health;
    bool _draining = false;
    bool _drained = false;
    quint16 _port = 0;
    QString _origin;
};

} // namespace kavex::server
