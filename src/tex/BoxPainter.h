// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPointF>

class QPainter;

namespace tex {

class Box;

/// Paints a box tree: glyphs grouped into one glyph run per font, size and colour.
void paintBox(QPainter& painter, const Box& root, QPointF baselineOrigin, QColor colour);

} // namespace tex
