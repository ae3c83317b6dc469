// SPDX-License-Identifier: MIT
#pragma once

#include <QRectF>
#include <Qt>

class QColor;
class QPainter;

namespace kavex {

// Keyboard users need to see where focus is; pointer users should not see a ring after a
// click. Controls ask isKeyboardFocusReason() in focusInEvent and paint the ring while set.
[[nodiscard]] bool isKeyboardFocusReason(Qt::FocusReason reason);

inline constexpr double kFocusRingWidth = 2.0;

void paintFocusRing(QPainter& painter, const QRectF& bounds, double radius, const QColor& color);

} // namespace kavex
