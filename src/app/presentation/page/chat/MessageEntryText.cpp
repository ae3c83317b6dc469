// SPDX-License-Identifier: MIT
#include "presentation/page/chat/MessageEntryText.h"

#include "presentation/page/chat/AiMessage.h"
#include "presentation/page/chat/UserMessage.h"
#include "rendering/speech/AnswerReadingText.h"

namespace kavex {

// Gives the words that stand for an entry outside its painting: the speaker's name, the source
// text and the reading text.
QString entryName(const MessageItem& entry) {
    return asQuestion(&entry) ? kQuestionName : kAnswerName;
}

QString entrySourceText(const MessageItem& entry) {
    if (const auto* question = asQuestion(&entry)) {
        return question->message().message;
    }
    if (const auto* answer = asAnswer(&entry)) {
        return answer->text();
    }
    return {};
}

// Only an answer is rendered for reading; a question falls through to its source text, and an
// entry that is neither gives an empty string.
QString entryReadingText(const MessageItem& entry) {
    if (const auto* answer = asAnswer(&entry)) {
        return rendering::answerReadingText(answer->text());
    }
    return entrySourceText(entry);
}

} // namespace kavex
