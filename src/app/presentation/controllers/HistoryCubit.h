// SPDX-License-Identifier: MIT
#pragma once

#include "application/use_case/auth/ListenAuthStatusUseCase.h"
#include "application/use_case/chat/ChatUseCases.h"
#include "core/Controller.h"
#include "presentation/controllers/HistoryState.h"

namespace kavex {

// The user's past chats: loaded on creation, reloaded on sign-in and sign-out and after
// every rename or removal; a chat created in this run can be added in front.
class HistoryCubit : public Controller<HistoryState> {
    Q_OBJECT
public:
    HistoryCubit(std::shared_ptr<ListenAuthStatusUseCase> listenAuthStatus,
                 std::shared_ptr<GetChatsInfoUseCase> getChats,
                 std::shared_ptr<RenameChatUseCase> renameChat,
                 std::shared_ptr<RemoveChatUseCase> removeChat, QObject* parent = nullptr);

    // Never fails: an unreachable backend yields an empty list.
    QCoro::Task<> fetchChats();
    void createNewChat(const ChatInfo& chat);
    // Fail when the backend refuses; the list is then not reloaded.
    QCoro::Task<> renameChat(ChatInfo chat, QString name);
    QCoro::Task<> removeChat(ChatInfo chat);

    // The loaded chats; StateError before the first list has arrived.
    [[nodiscard]] const QList<ChatInfo>& loadedState() const;

    void close() override;

private:
    std::shared_ptr<GetChatsInfoUseCase> _getChats;
    std::shared_ptr<RenameChatUseCase> _renameChat;
    std::shared_ptr<RemoveChatUseCase> _removeChat;
    Subscription _authStatus;
};

} // namespace kavex
