// SPDX-License-Identifier: MIT
#include "query/AnswerSession.h"

#include "app/Ids.h"
#include "app/Log.h"
#include "storage/StorageError.h"

namespace kavex::server {

namespace {

// Carries one question from storage to the provider and back to the client. start() begins a pair
// on the storage thread, _onBegun() then starts the generation, fragments gather in _text while
// being sent on, and _store() completes the pair before the closing events go out. _over shuts the
// session to further fragments, stops and departures, while _beginning and _pending hold back a
// stop or departure that comes before the pair id is known. An ending reaches _end(), which logs
// the outcome and emits ended().
void releaseGeneration(Generation* generation) {
    if (generation) {
        generation->abort();
        generation->deleteLater();
    }
}

QString isoTime(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// What the storage job answers for a chat of another user.
constexpr qint64 kForeignChat = -1;

const QString kStorageTrouble =
    QStringLiteral("Сервер не смог сохранить вопрос: хранилище недоступно. Попробуйте позже.");

} // namespace

AnswerSession::AnswerSession(sio::ServerSocket* socket, StorageWorker& storage,
                             ModelProvider& provider, QueryRequest request, QString upstreamModel,
                             QObject* parent)
    : QObject(parent)
    , _socket(socket)
    , _storage(storage)
    , _provider(provider)
    , _request(std::move(request))
    , _upstreamModel(std::move(upstreamModel))
    , _generation(nullptr, &releaseGeneration) {}

AnswerSession::~AnswerSession() = default;

// Leaves the session waiting on storage: the provider is not called until _onBegun() has a pair
// id.
void AnswerSession::start() {
    _clock.start();
    // The id is set before the job copies the image, so the stored record and _request carry the
    // same one.
    if (_request.image) {
        _request.image->id = ids::random128();
    }
    _beginning = true;
    // Another user's chat is not to be written to; a chat removed meanwhile is simply
    // replaced by a new one when the answer is stored.
    _storage.call<qint64>(
        this,
        [userId = _request.userId, chatId = _request.chatId, prompt = _request.prompt,
         model = _request.model, image = _request.image](Repository& repository) -> qint64 {
            if (!chatId.isEmpty()) {
                const std::optional<ChatRecord> chat = repository.chat(chatId);
                if (chat && chat->userId != userId) {
                    return kForeignChat;
                }
            }
            return repository.beginPair(userId, prompt, model, image);
        },
        [this](StorageResult<qint64> begun) { _onBegun(std::move(begun)); });
}

// Three results come back here: no value when storage failed, kForeignChat when the chat belongs
// to another user, or the new pair's id. The first two end the session without calling the
// provider, whatever _pending holds.
void AnswerSession::_onBegun(StorageResult<qint64> begun) {
    // Cleared before the switch below, or stop() and abandon() would only queue themselves again
    // and return.
    _beginning = false;
    if (!begun.value) {
        log::error(QStringLiteral("answer.storage"),
                   {{QStringLiteral("step"), QStringLiteral("begin")},
                    {QStringLiteral("reason"), begun.error}});
        _emitError(QStringLiteral("storage_unavailable"), kStorageTrouble);
        _finish("storage-error");
        return;
    }
    if (*begun.value == kForeignChat) {
        _emitError(QStringLiteral("unknown_chat"),
                   QStringLiteral("Сервер не принял вопрос: чат не найден."));
        _finish("refused");
        return;
    }
    _pairId = *begun.value;
    _emitResponse(QStringLiteral("msg-id"), _pairId);
    // A stop or departure that came during the begin is carried out now, with _pairId set, so the
    // pair is completed with empty text and no generation is started.
    switch (std::exchange(_pending, Pending::None)) {
    case Pending::Stop:
        stop();
        return;
    case Pending::Abandon:
        abandon();
        return;
    case Pending::None:
        break;
    }
    // The provider gets the upstream model name, while the stored pair keeps the name the client
    // asked for.
    GenerationRequest generation{_upstreamModel, _request.prompt, _request.history, _request.image};
    // Ownership moves to a pointer whose deleter is releaseGeneration(), so dropping it aborts the
    // stream first. The signals are connected only afterwards, so one emitted inside start()
    // itself would reach nobody.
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
    _grown = true;
}

// Hands out the whole text, not just the new part: after fragments "a" and "b" one call returns
// "ab", and the next returns nothing until another fragment comes. Once _over is set it returns
// nothing, as the final text is then left to _store().
std::optional<AnswerProgress> AnswerSession::takeProgress() {
    if (_over || _pairId == 0 || !_grown) {
        return std::nullopt;
    }
    _grown = false;
    return AnswerProgress{_pairId, _text, _request.chatId};
}

void AnswerSession::_onFinished() {
    if (_over) {
        return;
    }
    // Set before the write, not after it: a stop() or abandon() that comes while storage works
    // returns at once, and the pair is not completed twice.
    _over = true;
    _store([this](std::optional<CompletedPair> completed) {
        if (completed) {
            _emitChat(*completed);
            _finish("complete");
        } else {
            _emitError(QStringLiteral("storage_unavailable"), kStorageTrouble);
            _finish("storage-error");
        }
    });
}

// Unlike a stop, a provider failure drops the pair together with the text received so far.
void AnswerSession::_onFailed(const QString& message) {
    if (_over) {
        return;
    }
    // Left behind as an unfinished pair when this fails too, which the next start removes.
    _storage.post("discard",
                  [pairId = _pairId](Repository& repository) { repository.discardPair(pairId); });
    _emitError(QStringLiteral("model_failed"), QStringLiteral("Ответ не получен. ") + message);
    _finish("failed");
}

void AnswerSession::stop() {
    if (_over) {
        return;
    }
    if (_beginning) {
        // Only an empty slot is filled, so a stop does not replace a departure already waiting;
        // abandon() does replace a waiting stop.
        if (_pending == Pending::None) {
            _pending = Pending::Stop;
        }
        return;
    }
    // No pair was begun, so there is nothing to store and the client gets "end" rather than
    // "aborted".
    if (_pairId == 0) {
        _finish("stopped");
        return;
    }
    _generation.reset();
    _over = true;
    _store([this](std::optional<CompletedPair> completed) {
        if (completed) {
            _emitChat(*completed);
        }
        // Sent even when the write failed; the client can tell the difference only by the "chat"
        // event that did not come before it.
        if (_socket) {
            _socket->emitEvent(QStringLiteral("aborted"));
        }
        _end("aborted");
    });
}

void AnswerSession::abandon() {
    if (_over) {
        return;
    }
    // Cleared first, so that nothing is sent from here on, not even the "msg-id" of a pair still
    // being begun.
    _socket = nullptr;
    if (_beginning) {
        _pending = Pending::Abandon;
        return;
    }
    _generation.reset();
    _over = true;
    if (_pairId == 0) {
        _end("client-gone");
        return;
    }
    _store([this](std::optional<CompletedPair>) { _end("client-gone"); });
}

// The job works on copies of the id, text and chat, so it does not read the session's fields from
// the storage thread. A failure is logged here and reaches the callback as an empty optional; each
// caller decides what the client hears.
void AnswerSession::_store(std::function<void(std::optional<CompletedPair>)> then) {
    _storage.call<CompletedPair>(
        this,
        [pairId = _pairId, text = _text, chatId = _request.chatId,
         name = chatNameFromQuestion(_request.prompt)](Repository& repository) {
            return repository.completePair(pairId, text, chatId, name);
        },
        [then = std::move(then)](StorageResult<CompletedPair> completed) {
            if (!completed.value) {
                log::error(QStringLiteral("answer.storage"),
                           {{QStringLiteral("step"), QStringLiteral("complete")},
                            {QStringLiteral("reason"), completed.error}});
            }
            then(std::move(completed.value));
        });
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

// Sends the closing "end" and then ends the session. _onFailed() gets here from within the
// generation's own signal; deleteLater() in releaseGeneration() keeps that object alive until the
// handler has returned.
void AnswerSession::_finish(const char* outcome) {
    _generation.reset();
    if (_socket) {
        _socket->emitEvent(QStringLiteral("end"));
    }
    _end(outcome);
}

// The part of an ending that sends nothing to the client; stop() and abandon() call it directly
// because "end" is not meant for them.
void AnswerSession::_end(const char* outcome) {
    _over = true;
    log::info(QStringLiteral("answer.end"), {{QStringLiteral("outcome"), QLatin1String(outcome)},
                                             {QStringLiteral("fragments"), _fragments},
                                             {QStringLiteral("ms"), _clock.elapsed()}});
    emit ended();
}

} // namespace kavex::server
