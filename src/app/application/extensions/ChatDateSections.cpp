// SPDX-License-Identifier: MIT
#include "application/extensions/ChatDateSections.h"

#include "application/extensions/ChatCategoryComparator.h"
#include "application/extensions/DateLabels.h"

#include <algorithm>

namespace kavex {

// Sorts the chats and cuts the sorted list into sections in a single pass. Comparing each chat
// with its predecessor is enough because sorting puts chats of one heading next to each other. The
// same `now` decides both the cut and the label, so the two cannot disagree around midnight.
QList<ChatDateSection> groupChatsByDate(QList<ChatInfo> chats, const QDateTime& now) {
    constexpr qint64 kMicrosPerMilli = 1000;
    // Timestamps of 1500900 and 1500100 microseconds both count as 1500 ms, and the stable sort
    // then keeps their incoming order.
    std::stable_sort(chats.begin(), chats.end(), [](const ChatInfo& a, const ChatInfo& b) {
        return a.updatedAt.microsecondsSinceEpoch() / kMicrosPerMilli >
               b.updatedAt.microsecondsSinceEpoch() / kMicrosPerMilli;
    });
    QList<ChatDateSection> sections;
    for (qsizetype i = 0; i < chats.size(); ++i) {
        const ChatInfo& chat = chats.at(i);
        const bool startsHeading =
            i == 0 || !ChatCategoryComparator(chats.at(i - 1).updatedAt)
                           .sameHeading(ChatCategoryComparator(chat.updatedAt), now);
        if (startsHeading) {
            sections.append({getDateLabel(chat.updatedAt, now), {}});
        }
        // The first chat always opens a section, so last() has one to return.
        sections.last().chats.append(chat);
    }
    return sections;
}

} // namespace kavex
