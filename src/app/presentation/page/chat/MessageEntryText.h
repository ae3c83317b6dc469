// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kavex {

class MessageItem;

// Who speaks in an entry, as a screen reader names it.
inline const QString kQuestionName = QStringLiteral("Вы");
inline const QString kAnswerName = QStringLiteral("Ответ");

[[nodiscard]] QString entryName(const MessageItem& entry);
// What Ctrl+C on the entry copies: the question as typed, the answer's Markdown.
[[nodiscard]] QString entrySourceText(const MessageItem& entry);
// What a reader reads: the question as typed, the answer rendered to plain reading text.
// Parses the answer every time; callers keep the result while the entry stays the same.
[[nodiscard]] QString entryReadingText(const MessageItem& entry);

} // namespace kavex
