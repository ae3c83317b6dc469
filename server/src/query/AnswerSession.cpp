// SPDX-License-Identifier: MIT
#include "query/AnswerSession.h"

#include "app/Ids.h"
#include "app/Log.h"
#include "storage/StorageError.h"

namespace kavex::server {

namespace {

void releaseGeneration(Generation* generation) {
    if (generation) {
        generation->abort();
        generation->deleteLater();
    }
}

QString isoTime(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

const QString kStorageTrouble =
    QStringLiteral("Сервер не смог сохранить вопрос: хранилище недоступно. Попробуйте позже.");

} // namespace

AnswerSession::AnswerSession(sio::ServerSocket* socket, Repository& repository,
                             ModelProvider& provider, QueryRequest request, QString upstreamModel,
                             int saveIntervalMs, QObject* parent)
    : QObject(parent)
    , _socket(socket)
    , _repository(repository)
    , _provider(provider)
    , _request(std::move(request))
    , _upstreamModel(std::move(upstreamModel))
    , _generation(nullptr, &releaseGeneration) {
    _saveTimer.setSingleShot(true);
    _saveTimer.setInterval(saveIntervalMs);
    connect(&_saveTimer, &QTimer::timeout, this, &AnswerSession::_saveProgress);
}

AnswerSession::~AnswerSession() = default;

void AnswerSession::start() {
    _clock.start();
    if (!_request.chatId.isEmpty()) {
        std::optional<ChatRecord> chat;
        try {
            chat = _repository.chat(_request.chatId);
        } catch (const StorageError&) {
            _emitError(QStringLiteral("storage_unavailable"), kStorageTrouble);
            _finish("storage-error");
            return;
        }
        // Another user's chat is not to be written to; a chat removed meanwhile is simply
        // replaced by a new one when the answer is stored.
        if (chat && chat->userId != _request.userId) {
            _emitError(QStringLiteral("unknown_chat"),
                       QStringLiteral("Сервер не принял вопрос: чат не найден."));
            _finish("refused");
            return;
        }
    }
    if (_request.image) {
        _request.image->id = ids::random128();
    }
    try {
        _pairId =
            _repository.beginPair(_request.userId, _request.prompt, _request.model, _request.image);
    } catch (const StorageError& error) {
        log::error(QStringLiteral("answer.storage"),
                   {{QStringLiteral("step"), QStringLiteral("begin")},
                    {QStringLiteral("reason"), QString::fromStdString(error.what())}});
        _emitError(QStringLiteral("storage_unavailable"), kStorageTrouble);
        _finish("storage-error");
        return;
    }
    _emitResponse(QStringLiteral("msg-id"), _pairId);

    GenerationRequest generation{_upstreamModel, _request.prompt, _request.history, _request.image};
    _generation.reset(_provider.start(generation).release());
    connect(_generation.get(), &Generation::fragment, this, &AnswerSession::_onFragment);
    connect(_generation.get(), &Generation::finished, this, &AnswerSession::_onFinished);
    connect(_generation.get(), &Generation::failed, this, &AnswerSession::_onFailed);
}

void AnswerSession::_onFragment(const QString& text) {
    if (_over) {
        return;
    }
    _text += text;
    ++_fragments;
    _emitResponse(QStringLiteral("message"), text);
    if (!_saveTimer.isActive()) {
        _saveTimer.start();
    }
}

void AnswerSession::_saveProgress() {
    if (_over || _pairId == 0) {
        return;
    }
    try {
        _repository.saveProgress(_pairId, _text, _request.chatId);
    } catch (const StorageError& error) {
        // The answer goes on; only a crash before the next save would lose this part.
        log::warning(QStringLiteral("answer.storage"),
                     {{QStringLiteral("step"), QStringLiteral("progress")},
                      {QStringLiteral("reason"), QString::fromStdString(error.what())}});
    }
}

void AnswerSession::_onFinished() {
    if (_over) {
        return;
    }
    if (std::optional<CompletedPair> completed = _store()) {
        _emitChat(*completed);
        _finish("complete");
    } else {
        _emitError(QStringLiteral("storage_unavailable"), kStorageTrouble);
        _finish("storage-error");
    }
}

void AnswerSession::_onFailed(const QString& message) {
    if (_over) {
        return;
    }
    try {
        _repository.discardPair(_pairId);
    } catch (const StorageError&) {
        // Left behind as an unfinished pair, which the next start removes.
    }
    _emitError(QStringLiteral("model_failed"), QStringLiteral("Ответ не получен. ") + message);
    _finish("failed");
}

void AnswerSession::stop() {
    if (_over) {
        return;
    }
    if (_pairId == 0) {
        _finish("stopped");
        return;
    }
    _generation.reset();
    _saveTimer.stop();
    if (std::optional<CompletedPair> completed = _store()) {
        _emitChat(*completed);
    }
    if (_socket) {
        _socket->emitEvent(QStringLiteral("aborted"));
    }
    _over = true;
    log::info(QStringLiteral("answer.end"), {{QStringLiteral("outcome"), QStringLiteral("aborted")},
                                             {QStringLiteral("fragments"), _fragments},
                                             {QStringLiteral("ms"), _clock.elapsed()}});
    emit ended();
}

void AnswerSession::abandon() {
    if (_over) {
        return;
    }
    _socket = nullptr;
    _generation.reset();
    _saveTimer.stop();
    if (_pairId != 0) {
        _store();
    }
    _over = true;
    log::info(QStringLiteral("answer.end"),
              {{QStringLiteral("outcome"), QStringLiteral("client-gone")},
               {QStringLiteral("fragments"), _fragments},
               {QStringLiteral("ms"), _clock.elapsed()}});
    emit ended();
}

std::optional<CompletedPair> AnswerSession::_store() {
    try {
        return _repository.completePair(_pairId, _text, _request.chatId,
                                        chatNameFromQuestion(_request.prompt));
    } catch (const StorageError& error) {
        log::error(QStringLiteral("answer.storage"),
                   {{QStringLiteral("step"), QStringLiteral("complete")},
                    {QStringLiteral("reason"), QString::fromStdString(error.what())}});
        return std::nullopt;
    }
}

void AnswerSession::_emitChat(const CompletedPair& completed) {
    sio::Object chat{
        {QStringLiteral("id"), completed.chat.id},
        {QStringLiteral("name"), completed.chat.name},
        {QStringLiteral("createdAt"), isoTime(completed.chat.createdAt)},
        {QStringLiteral("updatedAt"), isoTime(completed.chat.updatedAt)},
        {QStringLiteral("isNewChat"), completed.isNewChat},
    };
    _emitResponse(QStringLiteral("chat"), std::move(chat));
}

void AnswerSession::_emitResponse(const QString& type, sio::Value value) {
    if (_socket) {
        _socket->emitEvent(QStringLiteral("response"),
                           {sio::Object{{QStringLiteral("type"), type},
                                        {QStringLiteral("value"), std::move(value)}}});
    }
}

void AnswerSession::_emitError(const QString& code, const QString& message) {
    _emitResponse(QStringLiteral("error"), sio::Object{{QStringLiteral("code"), code},
                                                       {QStringLiteral("message"), message}});
}

void AnswerSession::_finish(const char* outcome) {
    _generation.reset();
    _saveTimer.stop();
    if (_socket) {
        _socket->emitEvent(QStringLiteral("end"));
    }
    _over = true;
    log::info(QStringLiteral("answer.end"), {{QStringLiteral("outcome"), QLatin1String(outcome)},
                                             {QStringLiteral("fragments"), _fragments},
                                             {QStringLiteral("ms"), _clock.elapsed()}});
    emit ended();
}

} // namespace kavex::server
