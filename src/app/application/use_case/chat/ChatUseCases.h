// SPDX-License-Identifier: MIT
#pragma once

#include "application/use_case/auth/GetUserIdUseCase.h"
#include "domain/repository/ChatRepository.h"

namespace kavex {

// The thin chat use cases: each forwards to the repository, adding the user id where
// the backend needs it. Coroutines copy their collaborators first: a caller may drop the
// use case while the request runs.

class CancelGptMessageUseCase {
public:
    explicit CancelGptMessageUseCase(std::shared_ptr<ChatRepository> chats)
        : _chats(std::move(chats)) {}
    // Passes no chat or message id, so the repository alone determines which request is cancelled.
    void execute() { _chats->cancelRequest(); }

private:
    std::shared_ptr<ChatRepository> _chats;
};

// Lists the chats of the current user. For someone with no id yet, the lookup creates and stores a
// temporary one first.
class GetChatsInfoUseCase {
public:
    GetChatsInfoUseCase(std::shared_ptr<ChatRepository> chats,
                        std::shared_ptr<GetUserIdUseCase> userId)
        : _chats(std::move(chats))
        , _userId(std::move(userId)) {}
    QCoro::Task<QList<ChatInfo>> execute() {
        // Copied before the first co_await, since `this` may be gone when the coroutine resumes.
        auto chats = _chats;
        // The temporary shared_ptr lives until the full expression ends, which keeps the id use
        // case alive across the await.
        const QString userId = co_await std::shared_ptr(_userId)->execute();
        co_return co_await chats->getChatsInfo(userId);
    }

private:
    std::shared_ptr<ChatRepository> _chats;
    std::shared_ptr<GetUserIdUseCase> _userId;
};

class GetChatMessagesUseCase {
public:
    explicit GetChatMessagesUseCase(std::shared_ptr<ChatRepository> chats)
        : _chats(std::move(chats)) {}
    // Not a coroutine: it returns the repository's task directly, so no member is read after the
    // call and no copy is needed.
    QCoro::Task<QList<MessageResponse>> execute(QString chatId) {
        return _chats->getChatMessages(std::move(chatId));
    }

private:
    std::shared_ptr<ChatRepository> _chats;
};

// Creates a chat from existing message pairs under the current user id. The account id must be
// stored before this runs, or the chat is created under the temporary id.
class CreateChatOnAuth {
public:
    CreateChatOnAuth(std::shared_ptr<ChatRepository> chats,
                     std::shared_ptr<GetUserIdUseCase> userId)
        : _chats(std::move(chats))
        , _userId(std::move(userId)) {}
    // `pairs` is taken by value so that the coroutine owns the messages while it waits for the
    // user id.
    QCoro::Task<ChatInfo> execute(QList<MessageResponse> pairs) {
        auto chats = _chats;
        const QString userId = co_await std::shared_ptr(_userId)->execute();
        co_return co_await chats->createChatOnAuth(userId, std::move(pairs));
    }

private:
    std::shared_ptr<ChatRepository> _chats;
    std::shared_ptr<GetUserIdUseCase> _userId;
};

class RenameChatUseCase {
public:
    explicit RenameChatUseCase(std::shared_ptr<ChatRepository> chats)
        : _chats(std::move(chats)) {}
    // Both strings are moved on into the repository call, whose task is returned as it is.
    QCoro::Task<> execute(QString chatId, QString name) {
        return _chats->renameChat(std::move(chatId), std::move(name));
    }

private:
    std::shared_ptr<ChatRepository> _chats;
};

class RemoveChatUseCase {
public:
    explicit RemoveChatUseCase(std::shared_ptr<ChatRepository> chats)
        : _chats(std::move(chats)) {}
    QCoro::Task<> execute(QString chatId) { return _chats->removeChat(std::move(chatId)); }

private:
    std::shared_ptr<ChatRepository> _chats;
};

// Sends negative feedback on one message; the backend receives the user id along with the message
// id.
class SendMessageFeedbackUseCase {
public:
    SendMessageFeedbackUseCase(std::shared_ptr<ChatRepository> chats,
                               std::shared_ptr<GetUserIdUseCase> userId)
        : _chats(std::move(chats))
        , _userId(std::move(userId)) {}
    QCoro::Task<> execute(QString messageId) {
        auto chats = _chats;
        // The id is resolved at the time of sending, so a sign-in after the answer arrived changes
        // the id the feedback goes out under.
        const QString userId = co_await std::shared_ptr(_userId)->execute();
        co_await chats->sendNegativeFeedback(std::move(messageId), userId);
    }

private:
    std::shared_ptr<ChatRepository> _chats;
    std::shared_ptr<GetUserIdUseCase> _userId;
};

} // namespace kavex
