// SPDX-License-Identifier: MIT
#pragma once

#include "app/ServerConfig.h"
#include "guard/Guards.h"
#include "http/TrustedProxies.h"
#include "providers/Generation.h"
#include "query/QueryRequest.h"
#include "storage/Repository.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <map>
#include <memory>
#include <socketio/Server.h>

namespace kavex::server {

class AnswerSession;
class StorageWorker;

// The streaming answer channel: "/query" starts an answer on its connection,
// "/query/abort" stops it. Limits how many answers run per connection and in all. One
// serves the connections of each thread of the Socket.IO server, on that thread; running
// counts the answers of all of them.
class QueryService : public QObject {
    Q_OBJECT

public:
    QueryService(sio::Server& sockets, StorageWorker& storage, const ServerConfig& config,
                 std::map<QString, std::unique_ptr<ModelProvider>> providers, Guards& guards,
                 std::atomic<int>& running, QObject* parent = nullptr);
    ~QueryService() override;

    // The answers of this service, those still being written down included.
    [[nodiscard]] int runningAnswers() const { return int(_sessions.size()); }
    // Stops every running answer, keeping what each has produced.
    void stopAll();

signals:
    // The last running answer ended.
    void idle();

private:
    // A question whose user lookup ended without an answer leaves the count.
    void _lookupDropped();
    void _onConnection(sio::ServerSocket* socket);
    void _onQuery(sio::ServerSocket* socket, const sio::Args& args);
    void _startAnswer(sio::ServerSocket* socket, QueryRequest request);
    void _refuse(sio::ServerSocket* socket, const QString& code, const QString& message);
    // Writes down the grown answers of all running sessions in one transaction.
    void _saveProgress();

    StorageWorker& _storage;
    const ServerConfig& _config;
    TrustedProxies _proxies;
    std::map<QString, std::unique_ptr<ModelProvider>> _providers;
    Guards& _guards;
    std::atomic<int>& _running;
    QHash<AnswerSession*, sio::ServerSocket*> _sessions;
    // Questions whose user id is being looked up, per connection.
    QHash<sio::ServerSocket*, int> _resolving;
    QTimer _saveTimer;
};

} // namespace kavex::server
