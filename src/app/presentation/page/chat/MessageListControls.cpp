// SPDX-License-Identifier: MIT
#include "presentation/page/chat/MessageListControls.h"

#include "presentation/page/chat/AiMessage.h"
#include "presentation/page/chat/UserMessage.h"

namespace kavex {

// Collects what can be activated inside an entry, each control with its kind, its place and its
// spoken name. An answer gives its code copy buttons and then its action buttons; a question gives
// its picture. A null rectangle means that the control is left out, so the ordinals of later ones
// shift down.
QList<ListControl> entryControls(const MessageItem& entry) {
    QList<ListControl> controls;
    if (const auto* answer = asAnswer(&entry)) {
        // Button rectangles are relative to the content, while selectableBounds() includes the
        // entry's top. With bounds at 130 and the entry at 100 the origin is 30, so a button at 5
        // lands at 35.
        const QPointF contentOrigin =
            answer->selectableBounds().topLeft() - QPointF(0, entry.top());
        for (const QRectF& rect : answer->content().buttonRects()) {
            controls.append({ItemControl::codeCopy, rect.translated(contentOrigin),
                             QStringLiteral("Копировать код")});
        }
        if (!answer->copyButtonRect().isNull()) {
            controls.append({ItemControl::copy, answer->copyButtonRect(),
                             AiMessage::actionLabel(ItemControl::copy)});
        }
        if (!answer->copyMarkdownRect().isNull()) {
            controls.append({ItemControl::copyMarkdown, answer->copyMarkdownRect(),
                             AiMessage::actionLabel(ItemControl::copyMarkdown)});
        }
        if (!answer->thumbsDownRect().isNull()) {
            controls.append({ItemControl::thumbsDown, answer->thumbsDownRect(),
                             AiMessage::actionLabel(ItemControl::thumbsDown)});
        }
    } else if (const auto* question = asQuestion(&entry)) {
        if (!question->imageRect().isNull()) {
            controls.append(
                {ItemControl::image, question->imageRect(), QStringLiteral("Открыть изображение")});
        }
    }
    return controls;
}

} // namespace kavex
