// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>

class QPainter;

namespace kavex {

// Three dots that hop up one after another while the first fragment of an answer is
// awaited. A painter, not a widget: the answer entry draws it for the time it has shown.
class ResponseLoader {
public:
    static constexpr int kDots = 3;

    [[nodiscard]] static QSizeF size();
    // Vertical offset of a dot (0 or less) at a progress of the 2 s cycle.
    [[nodiscard]] static qreal offsetAt(int dot, qreal progress);
    [[nodiscard]] static QColor colourAt(int dot, qreal progress);
    // `origin` is the top-left of size(); the dots rest on its bottom edge.
    static void paint(QPainter& painter, QPointF origin, qint64 elapsedMs);
};

} // namespace kavex
