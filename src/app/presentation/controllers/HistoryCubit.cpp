// SPDX-License-Identifier: MIT
#include "presentation/controllers/HistoryCubit.h"

#include "core/Errors.h"

#include <QLoggingCategory>

#include <algorithm>

namespace kavex {

namespace {
// Keeps the chat list in step with the backend by fetching it whole: on creation, on each auth
// status event, and after a successful rename or removal. Every fetch that ends while the
// controller is open replaces the list, while createNewChat edits it locally until the next fetch
// does so.
Q_LOGGING_CATEGORY(lcHistory, "kavex.controllers.history")
}

HistoryCubit::HistoryCubit(std::shared_ptr<ListenAuthStatusUseCase> listenAuthStatus,
                           std::shared_ptr<GetChatsInfoUseCase> getChats,
                           std::shared_ptr<RenameChatUseCase> renameChat,
                           std::shared_ptr<RemoveChatUseCase> removeChat, QObject* parent)
    : Controller(HistoryState::initial(), parent)
    , _getChats(std::move(getChats))
    , _renameChat(std::move(renameChat))
    , _removeChat(std::move(removeChat)) {
    (void)fetchChats();
    _authStatus = listenAuthStatus->execute().listen([this](AuthStatus) { (void)fetchChats(); });
}

QCoro::Task<> HistoryCubit::fetchChats() {
    // Callers may start a fetch without checking, so a closed controller is turned away before a
    // request is made.
    if (isClosed()) {
        co_return;
    }
    QList<ChatInfo> chats;
    try {
        auto fetched = co_await untilClosed(_getChats->execute());
        // No value means the controller was closed during the request, so nothing may be
        // published; a failure instead falls through with an empty list, which counts as loaded.
        if (!fetched) {
            co_return;
        }
        chats = std::move(*fetched);
    } catch (const std::exception& error) {
        // Only making up a temporary id can fail here; show an empty history.
        qCWarning(lcHistory) << "chat list unavailable:" << error.what();
    }
    // Fetches started close together each publish; the last to finish wins.
    setState(HistoryState::loaded(std::move(chats)));
}

void HistoryCubit::createNewChat(const ChatInfo& chat) {
    // Before the first list arrives there is nothing to add to, and publishing one chat as loaded
    // would pass it off as the whole history.
    if (!state().isLoaded) {
        return;
    }
    const QList<ChatInfo>& chats = state().chats;
    // Chats are matched by id alone, so adding a listed chat again changes neither its name nor
    // its place.
    if (std::any_of(chats.cbegin(), chats.cend(),
                    [&](const ChatInfo& c) { return c.id == chat.id; })) {
        return;
    }
    // The new chat goes in front: adding A to B, C gives A, B, C.
    QList<ChatInfo> next{chat};
    next.append(chats);
    setState(HistoryState::loaded(std::move(next)));
}

QCoro::Task<> HistoryCubit::renameChat(ChatInfo chat, QString name) {
    // An exception from the backend passes through to the caller here and skips the reload.
    const auto renamed = co_await untilClosed(_renameChat->execute(chat.id, std::move(name)));
    if (renamed) {
        co_await fetchChats();
    }
}

QCoro::Task<> HistoryCubit::removeChat(ChatInfo chat) {
    const auto removed = co_await untilClosed(_removeChat->execute(chat.id));
    if (removed) {
        co_await fetchChats();
    }
}

const QList<ChatInfo>& HistoryCubit::loadedState() const {
    // An empty loaded list is a valid answer; only a list that has not arrived is an error.
    if (!state().isLoaded) {
        throw StateError(QStringLiteral("The chat list has not been loaded yet"));
    }
    return state().chats;
}

void HistoryCubit::close() {
    // Cancelled first, since an auth event would start another fetch.
    _authStatus.cancel();
    Controller::close();
}

} // namespace kavex
