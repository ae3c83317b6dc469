// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/page/chat/MessageItem.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace kavex {

// A control painted inside an entry of the conversation: an answer's action buttons, a
// code block's copy button, a question's picture. The keyboard walks them with Tab while
// the list has focus, and a screen reader finds them as children of their entry.
struct ListControl {
    ItemControl kind = ItemControl::none;
    QRectF rect;  // in entry coordinates
    QString name; // what a screen reader reads
    bool operator==(const ListControl&) const = default;
};

// The controls of one entry, in reading order: the content's own first, then the action row.
[[nodiscard]] QList<ListControl> entryControls(const MessageItem& entry);

} // namespace kavex
