// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/ChatInfo.h"
#include "presentation/page/dialogs/BaseDialog.h"

namespace kavex {

class ChatCubit;
class HistoryCubit;

// Asks before a chat is removed; removing the chat on screen starts a new one.
class RemoveChatDialogPage : public BaseDialog {
    Q_OBJECT

public:
    RemoveChatDialogPage(ChatInfo chatInfo, HistoryCubit& history, ChatCubit& chat,
                         QWidget* parent = nullptr);
};

} // namespace kavex
