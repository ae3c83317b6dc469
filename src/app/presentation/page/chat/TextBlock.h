// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/selection/Selectable.h"

#include <QColor>
#include <QFont>
#include <QTextLayout>

#include <memory>
#include <vector>

class QPainter;

namespace kavex {

// Plain wrapped text with its line breaks kept: laid out once per width, painted with an
// optional selected range, and hit-tested for selection. Offsets are UTF-16 positions in
// part 0.
class TextBlock {
public:
    TextBlock(QFont font, qreal lineHeight);

    void setText(const QString& text);
    [[nodiscard]] const QString& text() const { return _text; }
    // Returns the height; cheap when neither the width nor the text changed.
    qreal layout(qreal width);
    [[nodiscard]] qreal height() const { return _height; }
    // The widest line, for bubbles that shrink to their text.
    [[nodiscard]] qreal naturalWidth() const { return _naturalWidth; }

    void paint(QPainter& painter, QPointF origin, const QColor& colour,
               const rendering::SelectionRange* selected, const QColor& selectionColour) const;

    [[nodiscard]] int offsetAt(QPointF local) const;
    [[nodiscard]] QRectF caretRect(const rendering::SelectionPosition& edge) const;
    [[nodiscard]] std::optional<rendering::SelectionPosition>
    moved(const rendering::SelectionPosition& edge,
          rendering::SelectionEvent::Granularity granularity, bool forward) const;
    [[nodiscard]] rendering::SelectionRange wordAt(QPointF local) const;
    [[nodiscard]] QString textIn(const rendering::SelectionRange& range) const;
    [[nodiscard]] int length() const { return int(_text.size()); }
    // The boxes that cover the characters [from, to), one per line.
    [[nodiscard]] std::vector<QRectF> rangeRects(int from, int to) const;

private:
    struct Paragraph {
        std::unique_ptr<QTextLayout> layout;
        int start = 0; // offset of its first character in the whole text
        qreal top = 0;
    };
    [[nodiscard]] const Paragraph* _paragraphAt(qreal y) const;
    void _shape();

    QFont _font;
    qreal _lineHeight;
    QString _text;
    std::vector<Paragraph> _paragraphs;
    bool _shaped = false;
    qreal _width = -1;
    qreal _height = 0;
    qreal _naturalWidth = 0;
};

} // namespace kavex
