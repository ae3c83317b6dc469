// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/ChatInfo.h"

#include <QDateTime>
#include <QList>

namespace kavex {

// One heading of the history list and the chats under it.
struct ChatDateSection {
    QString label;
    QList<ChatInfo> chats;

    bool operator==(const ChatDateSection&) const = default;
};

// Sorts the chats by `updatedAt`, newest first (at millisecond precision), and starts a
// heading wherever a chat does not share the heading of the chat above it.
[[nodiscard]] QList<ChatDateSection> groupChatsByDate(QList<ChatInfo> chats, const QDateTime& now);

} // namespace kavex
