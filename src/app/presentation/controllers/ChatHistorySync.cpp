// SPDX-License-Identifier: MIT
#include "presentation/controllers/ChatHistorySync.h"

#include "presentation/controllers/ChatCubit.h"
#include "presentation/controllers/HistoryCubit.h"

namespace kavex {

// Compares each new chat state with the last one seen and turns the differences into calls on the
// history. The constructor runs the comparison once by hand, since the signal only reports later
// changes.
ChatHistorySync::ChatHistorySync(ChatCubit& chat, HistoryCubit& history, QObject* parent)
    : QObject(parent)
    , _chat(&chat)
    , _history(&history) {
    connect(&chat, &ChatCubit::stateChanged, this, [this] {
        if (_chat) {
            _follow(_chat->state());
        }
    });
    _follow(chat.state());
}

void ChatHistorySync::_follow(const ChatState& next) {
    // The new state is stored before the history is called, so each change is acted on once.
    const ChatState previous = std::exchange(_state, next);
    if (!_history) {
        return;
    }
    // Only going from no chat to some chat counts; switching from one open chat to another does
    // not.
    const bool chatCreated = !previous.selectedChat && next.selectedChat;
    if (chatCreated) {
        _history->createNewChat(*next.selectedChat);
    }
    if (previous.inProgress && !next.inProgress) {
        (void)_history->fetchChats();
    }
    if (chatCreated) {
        (void)_history->fetchChats();
    }
}

} // namespace kavex
