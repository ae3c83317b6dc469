// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/highlight/CodeHighlighter.h"

#include <QColor>
#include <QFont>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <vector>

class QPainter;

namespace kavex::rendering {

// The text of a code block: monospace, wrapping long lines anywhere, coloured by
// highlight spans once they are known (plain until then; the geometry does not change).
class CodeView {
public:
    CodeView(QString text, QFont font, QColor colour, qreal lineHeight);

    // onDark: the spans' colours are drawn in their variants for a dark code card.
    void setSpans(const std::vector<HighlightSpan>& spans, bool onDark = false);
    [[nodiscard]] bool hasSpans() const { return _hasSpans; }
    void layout(qreal width);
    [[nodiscard]] qreal height() const { return _height; }
    [[nodiscard]] qreal naturalWidth() const;
    [[nodiscard]] const QString& text() const { return _text; }

    void paint(QPainter& painter, QPointF origin, int selectionFrom, int selectionTo,
               const QColor& selection) const;
    [[nodiscard]] int positionAt(QPointF local) const;
    [[nodiscard]] QRectF caretRect(int offset) const;
    // The boxes that cover the characters [from, to), one per line.
    [[nodiscard]] std::vector<QRectF> rangeRects(int from, int to) const;
    // The top of the first line painted differently from the other view's (laid out for
    // the same width); infinity when they paint the same.
    [[nodiscard]] qreal firstDifference(const CodeView& other) const;

private:
    QString _text;
    QFont _font;
    QColor _colour;
    qreal _lineHeight;
    qreal _width = 0;
    qreal _height = 0;
    bool _hasSpans = false;
    std::unique_ptr<QTextLayout> _layout;
};

} // namespace kavex::rendering
