// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/ChatInfo.h"
#include "domain/model/ImageModel.h"
#include "domain/model/Message.h"

#include <QList>

#include <optional>

namespace kavex {

// The open conversation as the chat screen, the composer and the drawer show it.
struct ChatState {
    QList<Message> messages; // oldest first
    bool inProgress = false; // a question is being answered
    bool chatLoading = false;
    std::optional<ChatInfo> selectedChat; // none until the conversation is stored
    std::optional<ImageModel> image;      // attached to the next question

    bool operator==(const ChatState&) const = default;
};

} // namespace kavex
