// SPDX-License-Identifier: MIT
#include "query/QueryService.h"

#include "app/Log.h"
#include "query/AnswerSession.h"
#include "storage/StorageError.h"

namespace kavex::server {

QueryService::QueryService(sio::Server& sockets, Repository& repository, const ServerConfig& config,
                           std::map<QString, std::unique_ptr<ModelProvider>> providers,
                           Guards& guards, QObject* parent)
    : QObject(parent)
    , _repository(repository)
    , _config(config)
    , _providers(std::move(providers))
    , _guards(guards) {
    connect(&sockets, &sio::Server::newConnection, this, &QueryService::_onConnection);
    _saveTimer.setInterval(config.answerSaveIntervalMs);
    connect(&_saveTimer, &QTimer::timeout, this, &QueryService::_saveProgress);
}

QueryService::~QueryService() {
    for (AnswerSession* session : _sessions.keys()) {
        QObject::disconnect(session, nullptr, this, nullptr);
        session->abandon();
        delete session;
    }
}

void QueryService::_saveProgress() {
    QList<AnswerProgress> grown;
    for (AnswerSession* session : _sessions.keys()) {
        if (std::optional<AnswerProgress> progress = session->takeProgress()) {
            grown.append(std::move(*progress));
        }
    }
    if (_sessions.isEmpty()) {
        _saveTimer.stop();
    }
    if (grown.isEmpty()) {
        return;
    }
    try {
        _repository.saveProgressOf(grown);
    } catch (const StorageError& error) {
        // The answers go on; only a crash before the next save would lose this part.
        log::warning(QStringLiteral("answer.storage"),
                     {{QStringLiteral("step"), QStringLiteral("progress")},
                      {QStringLiteral("reason"), QString::fromStdString(error.what())}});
    }
}

void QueryService::stopAll() {
    for (AnswerSession* session : _sessions.keys()) {
        session->stop();
    }
}

void QueryService::_onConnection(sio::ServerSocket* socket) {
    socket->on(QStringLiteral("/query"),
               [this, socket](const sio::Args& args) { _onQuery(socket, args); });
    socket->on(QStringLiteral("/query/abort"), [this, socket](const sio::Args&) {
        for (auto it = _sessions.cbegin(); it != _sessions.cend(); ++it) {
            if (it.value() == socket) {
                it.key()->stop();
                return;
            }
        }
    });
    connect(socket, &sio::ServerSocket::disconnected, this, [this, socket] {
        for (AnswerSession* session : _sessions.keys(socket)) {
            session->abandon();
        }
    });
}

void QueryService::_refuse(sio::ServerSocket* socket, const QString& code, const QString& message) {
    // The client finishes a question only on "end", so the refusal comes before it.
    socket->emitEvent(QStringLiteral("response"),
                      {sio::Object{{QStringLiteral("type"), QStringLiteral("error")},
                                   {QStringLiteral("value"),
                                    sio::Object{{QStringLiteral("code"), code},
                                                {QStringLiteral("message"), message}}}}});
    socket->emitEvent(QStringLiteral("end"));
}

void QueryService::_onQuery(sio::ServerSocket* socket, const sio::Args& args) {
    if (_sessions.keys(socket).size() >= _config.maxQuestionsPerConnection) {
        // The running answer keeps its events to itself; the extra question is dropped.
        socket->emitEvent(QStringLiteral("error"),
                          {sio::Object{{QStringLiteral("message"),
                                        QStringLiteral("На этом соединении уже идёт ответ.")}}});
        log::warning(QStringLiteral("query.refused"),
                     {{QStringLiteral("reason"), QStringLiteral("per-connection limit")}});
        return;
    }
    if (int(_sessions.size()) >= _config.maxRunningAnswers) {
        _refuse(socket, QStringLiteral("overloaded"),
                QStringLiteral("Сервер сейчас перегружен. Попробуйте через минуту."));
        log::warning(QStringLiteral("query.refused"),
                     {{QStringLiteral("reason"), QStringLiteral("server limit")}});
        return;
    }
    std::variant<QueryRequest, QueryRefusal> parsed = parseQuery(args, _config);
    if (auto* refusal = std::get_if<QueryRefusal>(&parsed)) {
        _refuse(socket, refusal->code, refusal->message);
        log::info(QStringLiteral("query.refused"),
                  {{QStringLiteral("reason"), QStringLiteral("invalid body")}});
        return;
    }
    QueryRequest request = std::get<QueryRequest>(std::move(parsed));
    const QString address = socket->peerAddress().toString();
    if (_guards.lookups.retryAfter(address) > 0) {
        _refuse(socket, QStringLiteral("too_many_requests"),
                QStringLiteral("Слишком много запросов с неизвестными идентификаторами. "
                               "Попробуйте позже."));
        return;
    }
    std::optional<QString> user;
    try {
        user = _guards.identity.resolve(request.userId);
    } catch (const StorageError&) {
        _refuse(socket, QStringLiteral("storage_unavailable"),
                QStringLiteral("Сервер не смог сохранить вопрос: хранилище недоступно. "
                               "Попробуйте позже."));
        return;
    }
    if (!user) {
        _guards.lookups.miss(address);
        _refuse(socket, QStringLiteral("unknown_user"),
                QStringLiteral("Сервер не принял вопрос: вход на этом устройстве отменён. "
                               "Войдите снова."));
        return;
    }
    request.userId = *user;
    const ModelConfig* model = _config.model(request.model);
    ModelProvider& provider = *_providers.at(model->provider);
    log::info(QStringLiteral("answer.start"),
              {{QStringLiteral("model"), model->id},
               {QStringLiteral("image"), request.image.has_value()},
               {QStringLiteral("history"), int(request.history.size())},
               {QStringLiteral("newChat"), request.chatId.isEmpty()}});
    auto* session = new AnswerSession(socket, _repository, provider, std::move(request),
                                      model->upstreamModel, this);
    _sessions.insert(session, socket);
    if (!_saveTimer.isActive()) {
        _saveTimer.start();
    }
    connect(session, &AnswerSession::ended, this, [this, session] {
        _sessions.remove(session);
        session->deleteLater();
        if (_sessions.isEmpty()) {
            emit idle();
        }
    });
    session->start();
}

} // namespace kavex::server
