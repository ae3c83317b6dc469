// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/ChatInfo.h"

#include <QList>

namespace kavex {

// `initial` until a list has been loaded; `loaded` with the chats in the backend's order,
// locally added chats first.
struct HistoryState {
    bool isLoaded = false;
    QList<ChatInfo> chats;

    static HistoryState initial() { return {}; }
    static HistoryState loaded(QList<ChatInfo> chats) { return {true, std::move(chats)}; }

    bool operator==(const HistoryState&) const = default;
};

} // namespace kavex
