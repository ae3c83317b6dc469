// SPDX-License-Identifier: MIT
#include "query/QueryService.h"

#include "app/Log.h"
#include "query/AnswerSession.h"
#include "storage/StorageError.h"
#include "storage/StorageWorker.h"

#include <QPointer>

namespace kavex::server {

QueryService::QueryService(sio::Server& sockets, StorageWorker& storage, const ServerConfig& config,
                           std::map<QString, std::unique_ptr<ModelProvider>> providers,
                           Guards& guards, std::atomic<int>& running, QObject* parent)
    : QObject(parent)
    , _storage(storage)
    , _config(config)
    , _proxies(TrustedProxies::parse(config.trustedProxies))
    , _providers(std::move(providers))
    , _guards(guards)
    , _running(running)
    , _saveTimer(this) {
    // Emitted on the connection's thread; the service of that thread takes it.
    connect(&sockets, &sio::Server::newConnection, this, &QueryService::_onConnection,
            Qt::DirectConnection);
    _saveTimer.setInterval(config.answerSaveIntervalMs);
    connect(&_saveTimer, &QTimer::timeout, this, &QueryService::_saveProgress);
}

QueryService::~QueryService() {
    for (AnswerSession* session : _sessions.keys()) {
        QObject::disconnect(session, nullptr, this, nullptr);
        session->abandon();
        delete session;
        _running.fetch_sub(1);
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
    _storage.saveProgress(std::move(grown));
}

void QueryService::stopAll() {
    for (AnswerSession* session : _sessions.keys()) {
        session->stop();
    }
}

void QueryService::_onConnection(sio::ServerSocket* socket) {
    if (socket->thread() != thread()) {
        return;
    }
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
        _resolving.remove(socket);
        for (AnswerSession* session : _sessions.keys(socket)) {
            session->abandon();
            // Its storing goes on; a later connection at the same address is not its client.
            _sessions[session] = nullptr;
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
    if (_sessions.keys(socket).size() + _resolving.value(socket) >=
        _config.maxQuestionsPerConnection) {
        // The running answer keeps its events to itself; the extra question is dropped.
        socket->emitEvent(QStringLiteral("error"),
                          {sio::Object{{QStringLiteral("message"),
                                        QStringLiteral("На этом соединении уже идёт ответ.")}}});
        log::warning(QStringLiteral("query.refused"),
                     {{QStringLiteral("reason"), QStringLiteral("per-connection limit")}});
        return;
    }
    // A place among the running answers is held from here; every refusal gives it back.
    if (_running.fetch_add(1) >= _config.maxRunningAnswers) {
        _running.fetch_sub(1);
        _refuse(socket, QStringLiteral("overloaded"),
                QStringLiteral("Сервер сейчас перегружен. Попробуйте через минуту."));
        log::warning(QStringLiteral("query.refused"),
                     {{QStringLiteral("reason"), QStringLiteral("server limit")}});
        return;
    }
    std::variant<QueryRequest, QueryRefusal> parsed = parseQuery(args, _config);
    if (auto* refusal = std::get_if<QueryRefusal>(&parsed)) {
        _running.fetch_sub(1);
        _refuse(socket, refusal->code, refusal->message);
        log::info(QStringLiteral("query.refused"),
                  {{QStringLiteral("reason"), QStringLiteral("invalid body")}});
        return;
    }
    QueryRequest request = std::get<QueryRequest>(std::move(parsed));
    const QString address =
        _proxies.clientOf(socket->peerAddress(), socket->forwardedFor()).toString();
    if (_guards.lookups.retryAfter(address) > 0) {
        _running.fetch_sub(1);
        _refuse(socket, QStringLiteral("too_many_requests"),
                QStringLiteral("Слишком много запросов с неизвестными идентификаторами. "
                               "Попробуйте позже."));
        return;
    }
    if (UserIdentity::isTemporaryId(request.userId)) {
        _startAnswer(socket, std::move(request));
        return;
    }
    // A device key is looked up in storage; the answer waits for it, the streams do not.
    ++_resolving[socket];
    const QString clientId = request.userId;
    _storage.call<std::optional<QString>>(
        this,
        [clientId](Repository& repository) { return UserIdentity(repository).resolve(clientId); },
        [this, socket, alive = QPointer<sio::ServerSocket>(socket), address,
         request = std::move(request)](StorageResult<std::optional<QString>> user) mutable {
            // The asker may be gone, and another connection made at its address since.
            if (!alive || !_resolving.contains(socket)) {
                _lookupDropped();
                return;
            }
            if (--_resolving[socket] <= 0) {
                _resolving.remove(socket);
            }
            if (!user.value || !*user.value) {
                _lookupDropped();
            }
            if (!user.value) {
                _refuse(socket, QStringLiteral("storage_unavailable"),
                        QStringLiteral("Сервер не смог сохранить вопрос: хранилище недоступно. "
                                       "Попробуйте позже."));
                return;
            }
            if (!*user.value) {
                _guards.lookups.miss(address);
                _refuse(socket, QStringLiteral("unknown_user"),
                        QStringLiteral("Сервер не принял вопрос: вход на этом устройстве "
                                       "отменён. Войдите снова."));
                return;
            }
            request.userId = **user.value;
            _startAnswer(socket, std::move(request));
        });
}

void QueryService::_lookupDropped() {
    _running.fetch_sub(1);
    // A drain may be waiting on this lookup alone.
    if (_sessions.isEmpty()) {
        emit idle();
    }
}

void QueryService::_startAnswer(sio::ServerSocket* socket, QueryRequest request) {
    const ModelConfig* model = _config.model(request.model);
    ModelProvider& provider = *_providers.at(model->provider);
    log::info(QStringLiteral("answer.start"),
              {{QStringLiteral("model"), model->id},
               {QStringLiteral("image"), request.image.has_value()},
               {QStringLiteral("history"), int(request.history.size())},
               {QStringLiteral("newChat"), request.chatId.isEmpty()}});
    auto* session = new AnswerSession(socket, _storage, provider, std::move(request),
                                      model->upstreamModel, this);
    _sessions.insert(session, socket);
    if (!_saveTimer.isActive()) {
        _saveTimer.start();
    }
    connect(session, &AnswerSession::ended, this, [this, session] {
        _sessions.remove(session);
        session->deleteLater();
        _running.fetch_sub(1);
        if (_sessions.isEmpty()) {
            emit idle();
        }
    });
    session->start();
}

} // namespace kavex::server
