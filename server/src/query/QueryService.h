// SPDX-License-Identifier: MIT
#pragma once

#include "app/ServerConfig.h"
#include "guard/Guards.h"
#include "providers/Generation.h"
#include "storage/Repository.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <map>
#include <memory>
#include <socketio/Server.h>

namespace kavex::server {

class AnswerSession;

// The streaming answer channel: "/query" starts an answer on its connection,
// "/query/abort" stops it. Limits how many answers run per connection and in all.
class QueryService : public QObject {
    Q_OBJECT

public:
    QueryService(sio::Server& sockets, Repository& repository, const ServerConfig& config,
                 std::map<QString, std::unique_ptr<ModelProvider>> providers, Guards& guards,
                 QObject* parent = nullptr);
    ~QueryService() override;

    [[nodiscard]] int runningAnswers() const { return int(_sessions.size()); }
    // Stops every running answer, keeping what each has produced.
    void stopAll();

signals:
    // The last running answer ended.
    void idle();

private:
    void _onConnection(sio::ServerSocket* socket);
    void _onQuery(sio::ServerSocket* socket, const sio::Args& args);
    void _refuse(sio::ServerSocket* socket, const QString& code, const QString& message);
    // Writes down the grown answers of all running sessions in one transaction.
    void _saveProgress();

    Repository& _repository;
    const ServerConfig& _config;
    std::map<QString, std::unique_ptr<ModelProvider>> _providers;
    Guards& _guards;
    QHash<AnswerSession*, sio::ServerSocket*> _sessions;
    QTimer _saveTimer;
};

} // namespace kavex::server
