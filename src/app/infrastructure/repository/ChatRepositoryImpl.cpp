// SPDX-License-Identifier: MIT
#include "infrastructure/repository/ChatRepositoryImpl.h"

#include "core/LazyStream.h"
#include "infrastructure/dto/GptModelDto.h"
#include "infrastructure/mapper/ChatInfoMapper.h"
#include "infrastructure/mapper/GptModelMapper.h"
#include "infrastructure/mapper/ImageMapper.h"
#include "infrastructure/mapper/MessageResponseMapper.h"
#include "infrastructure/repository/AnswerSession.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>

namespace kavex {

namespace {

// Serves chat requests by calling the HTTP and query APIs and mapping their JSON through DTOs into
// domain objects. A question takes its own path: submitRequest() creates an AnswerSession and
// holds the query back until the returned stream has a listener, so a failure to send it arrives
// through that stream. The coroutines each await one HTTP call, and those that return data check
// its shape before parsing. On failure getChatsInfo() gives an empty list, while the other
// coroutines let the exception reach the caller.
Q_LOGGING_CATEGORY(lcChat, "kavex.chat")

template <class Record, class Parse>
QList<Record> parseList(const QJsonValue& data, Parse parse) {
    // All or nothing: one element that is not an object, or that parse rejects by throwing,
    // discards the whole list. An empty array gives an empty list, but null throws.
    if (!data.isArray()) {
        throw TypeError(QStringLiteral("\"data\" is not a list"));
    }
    QList<Record> result;
    const QJsonArray array = data.toArray();
    result.reserve(array.size());
    for (const QJsonValue& item : array) {
        if (!item.isObject()) {
            throw TypeError(QStringLiteral("a list element is not an object"));
        }
        result.append(parse(item.toObject()));
    }
    return result;
}

} // namespace

ChatRepositoryImpl::ChatRepositoryImpl(std::shared_ptr<ChatApi> chatApi,
                                       std::shared_ptr<QueryApi> queryApi)
    : _chatApi(std::move(chatApi))
    , _queryApi(std::move(queryApi)) {}

Stream<MessageResponse> ChatRepositoryImpl::submitRequest(QuestionRequest request) {
    // The prompt is copied and only onAborted is moved out, because the rest of the request is
    // still needed by the closure below.
    auto session = std::make_shared<AnswerSession>(request.prompt, std::move(request.onAborted),
                                                   _queryApi->answerIdleTimeout());
    // The caller gets the session's stream; the question goes out once it listens.
    Stream<MessageResponse> answers = session->stream();
    // The closure owns the session, the request and a reference to the API, so the question can
    // still go out after this repository is gone.
    auto start = [session, request = std::move(request), queryApi = _queryApi]() mutable {
        MessageRequestDto dto;
        dto.prompt = request.prompt;
        dto.userId = request.userId;
        dto.model = request.modelId;
        dto.chatId = request.chatId;
        if (request.image) {
            dto.image = ImageMapper::toDto(*request.image);
        }
        // Appending keeps the order of request.history, which therefore has to be oldest first
        // already.
        for (const MessageResponse& pair : request.history) {
            dto.history.append(MessageResponseMapper::toDto(pair));
        }
        try {
            session->attach(queryApi->query(dto));
        } catch (const std::exception& error) {
            qCWarning(lcChat) << "the question could not be sent:" << error.what();
            // current_exception() passes on the original error with its full type; copying it
            // through the std::exception reference would slice it.
            session->fail(std::current_exception());
        }
    };
    // std::function needs a copyable target, so whatever the closure captures has to be copyable.
    return lazyStream(answers, std::function<void()>(std::move(start)));
}

void ChatRepositoryImpl::cancelRequest() {
    // No session is closed here; a running one ends through its own connection's events or its
    // idle timeout.
    _queryApi->cancelRequest();
}

QCoro::Task<QList<ChatInfo>> ChatRepositoryImpl::getChatsInfo(QString userId) {
    try {
        const HttpResponse response = co_await _chatApi->getChats(userId);
        co_return parseList<ChatInfo>(response.data(), [](const QJsonObject& o) {
            return ChatInfoMapper::fromDto(ChatInfoDto::fromJson(o));
        });
    } catch (const std::exception& error) {
        // A caller cannot tell this result from that of a user without chats; only the debug log
        // shows the difference.
        qCDebug(lcChat) << "chat list unavailable:" << error.what();
        co_return QList<ChatInfo>();
    }
}

QCoro::Task<QList<MessageResponse>> ChatRepositoryImpl::getChatMessages(QString chatId) {
    try {
        const HttpResponse response = co_await _chatApi->getChatMessages(chatId);
        co_return parseList<MessageResponse>(response.data(), [](const QJsonObject& o) {
            return MessageResponseMapper::fromDto(MessageResponseDto::fromJson(o));
        });
    } catch (const std::exception& error) {
        qCWarning(lcChat) << "chat messages failed:" << error.what();
        // Unlike the chat list, a failure reaches the caller. One pair with a bad date is enough
        // to cause it, since fromPairDto() raises FormatError.
        throw;
    }
}

QCoro::Task<ChatInfo> ChatRepositoryImpl::createChatOnAuth(QString userId,
                                                           QList<MessageResponse> pairs) {
    const HttpResponse response = co_await _chatApi->createChatOnAuth(userId, pairs);
    const QJsonValue data = response.data();
    // The reply is a single chat object, so parseList() does not apply and the shape is checked
    // here.
    if (!data.isObject()) {
        throw TypeError(QStringLiteral("\"data\" is not a chat"));
    }
    co_return ChatInfoMapper::fromDto(ChatInfoDto::fromJson(data.toObject()));
}

QCoro::Task<> ChatRepositoryImpl::renameChat(QString chatId, QString name) {
    co_await _chatApi->renameChat(chatId, name);
}

QCoro::Task<> ChatRepositoryImpl::removeChat(QString chatId) {
    co_await _chatApi->removeChat(chatId);
}

QCoro::Task<QList<GptModel>> ChatRepositoryImpl::getModels() {
    const HttpResponse response = co_await _chatApi->getModels();
    // One malformed model fails the whole call, and nothing here catches or logs it.
    co_return parseList<GptModel>(response.data(), [](const QJsonObject& o) {
        return GptModelMapper::fromDto(GptModelDto::fromJson(o));
    });
}

QCoro::Task<> ChatRepositoryImpl::sendNegativeFeedback(QString messageId, QString userId) {
    try {
        co_await _chatApi->sendNegativeFeedback(messageId, userId);
    } catch (const std::exception& error) {
        qCWarning(lcChat) << "answer report failed:" << error.what();
        // Caught only to be logged; the caller still has to handle the failure.
        throw;
    }
}

} // namespace kavex
