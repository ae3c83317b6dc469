// SPDX-License-Identifier: MIT
#include "presentation/page/chat/PlainAnswerContent.h"

#include "presentation/style/AppTextStyles.h"

namespace kavex {

PlainAnswerContent::PlainAnswerContent(QColor textColour, QColor selectionColour)
    : _text(AppTextStyles::body2Regular.font(), AppTextStyles::body2Regular.lineHeight())
    , _textColour(textColour)
    , _selectionColour(selectionColour) {}

void PlainAnswerContent::paint(QPainter& painter, QPointF origin, const QRectF&,
                               const rendering::SelectionRange* selected) const {
    _text.paint(painter, origin, _textColour, selected, _selectionColour);
}

} // namespace kavex
