// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QGlyphRun>
#include <QLineF>
#include <QPointF>
#include <QRectF>

#include <vector>

class QPainter;

namespace tex {

class Box;

/// What painting a box tree takes, gathered once: one glyph run per font, size and colour,
/// the rules and the strokes, all relative to the baseline origin.
class PaintList {
public:
    /// Needs the GUI application (glyph runs hold raw fonts).
    explicit PaintList(const Box& root);

    /// Paints at the baseline origin; parts without a colour of their own take `colour`.
    void paint(QPainter& painter, QPointF baselineOrigin, const QColor& colour) const;

private:
    struct Run {
        QGlyphRun glyphs;
        QRgb colour;
    };
    struct Rule {
        QRectF rect;
        QRgb colour;
    };
    struct Stroke {
        QLineF line;
        double thickness;
        QRgb colour;
    };

    std::vector<Run> _runs;
    std::vector<Rule> _rules;
    std::vector<Stroke> _strokes;
};

} // namespace tex
