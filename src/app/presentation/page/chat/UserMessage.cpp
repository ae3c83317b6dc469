// SPDX-License-Identifier: MIT
#include "presentation/page/chat/UserMessage.h"

#include "presentation/page/chat/ChatStyle.h"
#include "presentation/shared/BubbleImage.h"
#include "presentation/style/AppTextStyles.h"
#include "rendering/layout/HeightEstimate.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kavex {

using namespace chat_style;

// Keeps one question, works out a bubble for it at the right edge of the given width, and paints
// it. New content, from setMessage() or setLoadedImage(), resets the stored width and the
// estimate, so the next layout() measures again. That call fixes the rectangles for the bubble,
// picture and text, and draw(), hitTest() and rangeRects() depend on them. Text goes through a
// TextBlock that knows only its own coordinates, while the picture is scaled on first painting and
// cached.
UserMessage::UserMessage(const Message& message)
    : MessageItem(Kind::question, message.id)
    , _text(AppTextStyles::body2Regular.font(), AppTextStyles::body2Regular.lineHeight()) {
    setMessage(message);
}

void UserMessage::setMessage(const Message& message) {
    // Every state of the conversation hands every entry over again: an unchanged question
    // keeps its layout and is not painted again.
    if (_hasMessage && message == _message) {
        return;
    }
    // The first message has nothing real to be compared with, so its picture always counts as
    // changed.
    const bool imageChanged = message.image != _message.image || !_hasMessage;
    _hasMessage = true;
    _message = message;
    _text.setText(message.message);
    if (imageChanged) {
        // Bytes win over the address when both are there.
        _image = message.image ? decodeBubbleImage(message.image->image) : QImage();
        _scaled = {};
    }
    _width = -1;
    forgetEstimate();
}

void UserMessage::setLoadedImage(const QImage& image) {
    // The message's own bytes take precedence, so a picture that arrives from the address later is
    // ignored.
    if (_message.image) {
        return;
    }
    _image = image;
    _scaled = {};
    // The proportions of the picture decide its height, so the layout made without it no longer
    // holds.
    _width = -1;
    forgetEstimate();
}

qreal UserMessage::layout(qreal width) {
    if (width == _width) {
        return _height;
    }
    _width = width;
    _changedTop = 0;
    const bool hasPicture = _message.image || _message.imageUrl;
    const qreal bubbleWidth = std::min<qreal>(kUserBubbleMaxWidth, width);
    const qreal inner = bubbleWidth - 2 * kUserBubblePaddingH;
    qreal y = kUserBubblePaddingV;
    qreal contentWidth = 0;
    if (hasPicture) {
        y += kUserImageSpace;
        const qreal imageHeight = _pictureHeight(inner);
        _imageRect = QRectF(kUserBubblePaddingH, y, inner, imageHeight);
        y += imageHeight + kUserImageSpace;
        // A picture takes the whole inner width, so a bubble that has one does not shrink to its
        // text.
        contentWidth = inner;
    } else {
        _imageRect = {};
    }
    QRectF textRect;
    if (!_message.message.isEmpty()) {
        const qreal textHeight = _text.layout(inner);
        // The text is wrapped at the full inner width and the bubble shrinks afterwards, so
        // shrinking never changes the line breaks. Rounding up keeps the widest line inside.
        contentWidth = std::max(contentWidth, std::ceil(_text.naturalWidth()));
        textRect = QRectF(kUserBubblePaddingH, y, inner, textHeight);
        y += textHeight;
    }
    y += kUserBubblePaddingV;
    const qreal actualWidth = std::min(bubbleWidth, contentWidth + 2 * kUserBubblePaddingH);
    // Places the bubble at the right: for a width of 800 and an actual width of 132 it starts at
    // 668. The rectangles above were built from 0 and are moved by the same amount.
    const qreal left = width - actualWidth;
    _bubble = QRectF(left, 0, actualWidth, y);
    _imageRect.translate(left, 0);
    textRect.translate(left, 0);
    // Without text the rectangle has no height. It contains no point, so hitTest() never reports
    // content for it.
    _selectableRect = textRect.isNull() ? QRectF(left, 0, actualWidth, 0) : textRect;
    // The gap to the next entry counts towards the height but lies outside the bubble.
    _height = y + kEntrySpacing;
    return _height;
}

// A picture of 400 by 200 in an inner width of 300 gets a height of 150, up to the maximum. Until
// there is a picture the maximum itself is reserved.
qreal UserMessage::_pictureHeight(qreal inner) const {
    if (!_image.isNull() && _image.width() > 0) {
        return std::min<qreal>(kUserImageMaxHeight,
                               std::round(inner * _image.height() / _image.width()));
    }
    return kUserImageMaxHeight;
}

// Adds up the same paddings, picture and text as layout(), but without shaping the text. A change
// to the vertical spacing there has to be made here too, or the estimate drifts from the real
// height.
qreal UserMessage::estimatedHeight(qreal width) const {
    const qreal inner = std::min<qreal>(kUserBubbleMaxWidth, width) - 2 * kUserBubblePaddingH;
    qreal height = 2 * kUserBubblePaddingV + kEntrySpacing;
    if (_message.image || _message.imageUrl) {
        height += 2 * kUserImageSpace + _pictureHeight(inner);
    }
    if (!_message.message.isEmpty()) {
        height +=
            rendering::estimatePlainHeight(_message.message, AppTextStyles::body2Regular.font(),
                                           AppTextStyles::body2Regular.lineHeight(), inner);
    }
    return height;
}

std::vector<QRectF> UserMessage::rangeRects(int part, int from, int to) const {
    std::vector<QRectF> rects = part == 0 ? _text.rangeRects(from, to) : std::vector<QRectF>{};
    for (QRectF& rect : rects) {
        // The block reports rectangles from its own corner; this moves them into the entry's
        // coordinates.
        rect.translate(_selectableRect.topLeft());
    }
    return rects;
}

void UserMessage::draw(QPainter& painter, const ItemPaintContext& context) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(context.colours.systemNegative100);
    painter.drawRoundedRect(_bubble, kUserBubbleRadius, kUserBubbleRadius);
    if (!_imageRect.isNull() && !_image.isNull()) {
        const qreal ratio = painter.device()->devicePixelRatioF();
        const QSize target = (_imageRect.size() * ratio).toSize();
        // Both sizes are in device pixels, so the cached pixmap is remade when the rectangle or
        // the screen's ratio changes. A picture rectangle of 200 by 100 at a ratio of 2 needs 400
        // by 200.
        if (_scaled.size() != target) {
            // Scales until the target is covered, then cuts the surplus evenly from both sides. A
            // picture of 300 by 900 for a target of 300 by 400 loses 250 rows at the top and 250
            // at the bottom.
            const QImage cover =
                _image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            const QRect crop((cover.width() - target.width()) / 2,
                             (cover.height() - target.height()) / 2, target.width(),
                             target.height());
            _scaled = QPixmap::fromImage(cover.copy(crop));
            _scaled.setDevicePixelRatio(ratio);
        }
        QPainterPath rounded;
        rounded.addRoundedRect(_imageRect, kUserImageRadius, kUserImageRadius);
        painter.save();
        // Intersecting keeps the clip already set on the painter; replacing it could let the
        // picture paint outside the area being drawn.
        painter.setClipPath(rounded, Qt::IntersectClip);
        painter.drawPixmap(_imageRect.topLeft(), _scaled);
        painter.restore();
    }
    if (!_message.message.isEmpty()) {
        _text.paint(painter, _selectableRect.topLeft(), context.colours.textDark, context.selection,
                    context.colours.projectPrimary100);
    }
}

// Takes a point in the entry's coordinates. The bubble's padding and the space beside it give the
// default hit.
ItemHit UserMessage::hitTest(QPointF local) const {
    if (_imageRect.contains(local)) {
        return {ItemControl::image, {}};
    }
    if (_selectableRect.contains(local)) {
        return {ItemControl::content, {}};
    }
    return {};
}

} // namespace kavex
