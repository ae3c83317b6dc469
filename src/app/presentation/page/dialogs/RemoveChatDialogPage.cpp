// SPDX-License-Identifier: MIT
#include "presentation/page/dialogs/RemoveChatDialogPage.h"

#include "presentation/controllers/ChatCubit.h"
#include "presentation/controllers/HistoryCubit.h"
#include "presentation/page/dialogs/DetachedTask.h"

namespace kavex {

// Hands the base dialog its texts and two actions, of which the confirming one does the work: it
// starts the removal, replaces the chat on screen if that is the one being removed, then closes
// the dialog. The cubits are captured by reference, so they must outlive the dialog.
RemoveChatDialogPage::RemoveChatDialogPage(ChatInfo chatInfo, HistoryCubit& history,
                                           ChatCubit& chat, QWidget* parent)
    : BaseDialog(
          QStringLiteral("Удалить чат?"),
          QStringLiteral("Вся переписка в чате будет потеряна и не сохранится."), nullptr,
          DialogActionButton{QStringLiteral("Удалить"),
                             [this, chatInfo, &history, &chat] {
                                 runDetached(history.removeChat(chatInfo));
                                 const std::optional<ChatInfo>& open = chat.state().selectedChat;
                                 // Compares ids only, so a selected copy with a different name
                                 // still matches; with no chat selected, nothing is replaced.
                                 if (open && open->id == chatInfo.id) {
                                     chat.newChat();
                                 }
                                 popNearest(this);
                             }},
          DialogActionButton{QStringLiteral("Отмена"), [this] { popNearest(this); }}, parent) {}

} // namespace kavex
