// SPDX-License-Identifier: MIT
#include "presentation/page/chat/PlainAnswerContent.h"

#include "presentation/style/AppTextStyles.h"
#include "rendering/layout/HeightEstimate.h"

namespace kavex {

PlainAnswerContent::PlainAnswerContent(QColor textColour, QColor selectionColour)
    : _text(AppTextStyles::body2Regular.font(), AppTextStyles::body2Regular.lineHeight())
    , _textColour(textColour)
    , _selectionColour(selectionColour) {}

// Works on the text passed in, not the one set, and lays nothing out. The font and line height are
// those the constructor gives the text block, so guess and layout agree on them.
qreal PlainAnswerContent::estimateHeight(const QString& text, qreal width) const {
    return rendering::estimatePlainHeight(text, AppTextStyles::body2Regular.font(),
                                          AppTextStyles::body2Regular.lineHeight(), width);
}

// The clip is ignored: the whole block is handed over on each paint.
void PlainAnswerContent::paint(QPainter& painter, QPointF origin, const QRectF&,
                               const rendering::SelectionRange* selected) const {
    _text.paint(painter, origin, _textColour, selected, _selectionColour);
}

} // namespace kavex
