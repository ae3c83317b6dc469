// SPDX-License-Identifier: MIT
#include "presentation/page/chat/MessageListControls.h"

#include "presentation/page/chat/AiMessage.h"
#include "presentation/page/chat/UserMessage.h"

namespace kavex {

QList<ListControl> entryControls(const MessageItem& entry) {
    QList<ListControl> controls;
    if (const auto* answer = dynamic_cast<const AiMessage*>(&entry)) {
        const QPointF contentOrigin =
            answer->selectableBounds().topLeft() - QPointF(0, entry.top());
        for (const QRectF& rect : answer->content().buttonRects()) {
            controls.append({ItemControl::codeCopy, rect.translated(contentOrigin),
                             QStringLiteral("Копировать код")});
        }
        if (!answer->copyButtonRect().isNull()) {
            controls.append(
                {ItemControl::copy, answer->copyButtonRect(), QStringLiteral("Копировать ответ")});
        }
        if (!answer->thumbsDownRect().isNull()) {
            controls.append({ItemControl::thumbsDown, answer->thumbsDownRect(),
                             QStringLiteral("Плохой ответ")});
        }
    } else if (const auto* question = dynamic_cast<const UserMessage*>(&entry)) {
        if (!question->imageRect().isNull()) {
            controls.append(
                {ItemControl::image, question->imageRect(), QStringLiteral("Открыть изображение")});
        }
    }
    return controls;
}

} // namespace kavex
