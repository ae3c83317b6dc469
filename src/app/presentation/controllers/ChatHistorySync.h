// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/controllers/ChatState.h"

#include <QObject>
#include <QPointer>

namespace kavex {

class ChatCubit;
class HistoryCubit;

// Keeps the history list in step with the open chat: a chat the backend has just made is
// listed at once, and the list is fetched again when an answer ends or a chat is made.
class ChatHistorySync : public QObject {
    Q_OBJECT
public:
    // Starts from an empty chat, so that a chat already open when it is made counts as
    // made now.
    ChatHistorySync(ChatCubit& chat, HistoryCubit& history, QObject* parent = nullptr);

private:
    void _follow(const ChatState& next);

    QPointer<ChatCubit> _chat;
    QPointer<HistoryCubit> _history;
    ChatState _state;
};

} // namespace kavex
