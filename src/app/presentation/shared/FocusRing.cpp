// SPDX-License-Identifier: MIT
#include "presentation/shared/FocusRing.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

namespace kavex {

// Decides which focus changes count as coming from the keyboard, and draws the ring that marks
// them.
bool isKeyboardFocusReason(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

void paintFocusRing(QPainter& painter, const QRectF& bounds, double radius, const QColor& color) {
    // Half the stroke keeps the ring inside the bounds.
    const double inset = kFocusRingWidth / 2.0;
    const QRectF ring = bounds.adjusted(inset, inset, -inset, -inset);
    // Bounds of 24 by 24 leave a 22 ring, capping the radius at 11.
    const double r = qMin(radius, qMin(ring.width(), ring.height()) / 2.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1.0);
    painter.setPen(QPen(color, kFocusRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, r, r);
    painter.restore();
}

} // namespace kavex
