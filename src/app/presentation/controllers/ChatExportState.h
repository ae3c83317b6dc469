// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kavex {

// The export under way, if any: which chat, and how many of its pictures are saved.
struct ChatExportState {
    bool exporting = false;
    QString chatId;
    QString chatName;
    int picturesSaved = 0;
    int picturesTotal = 0;

    bool operator==(const ChatExportState&) const = default;
};

} // namespace kavex
