// SPDX-License-Identifier: MIT
#include "presentation/page/chat/TextBlock.h"

#include "rendering/layout/TextLayoutRanges.h"
#include "rendering/selection/TextMoves.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kavex {

using rendering::SelectionRange;

// Lays out plain text as one QTextLayout per line of the source, and maps between points and
// offsets in the whole text. setText() only stores the string; the first layout() after it builds
// the paragraphs, and a later one with another width just breaks their lines again. Each paragraph
// keeps its start offset and its top, which painting, hit-testing and the rectangle queries use to
// move between paragraph and block coordinates. Those queries work on the last layout, so layout()
// has to come first, while moved() and textIn() need only the string.
TextBlock::TextBlock(QFont font, qreal lineHeight)
    : _font(std::move(font))
    , _lineHeight(lineHeight) {}

void TextBlock::setText(const QString& text) {
    if (text == _text && _shaped) {
        return;
    }
    // Shaped on the first layout: a question out of view holds its text only.
    _text = text;
    // With the paragraphs gone, offsetAt() gives 0 and rangeRects() nothing until the next
    // layout(). The width of -1 makes sure that call does not return early.
    _paragraphs.clear();
    _shaped = false;
    _width = -1;
}

void TextBlock::_shape() {
    _shaped = true;
    int start = 0;
    // Empty pieces are kept, so a blank line becomes a paragraph of its own and an empty text
    // still has one.
    for (const QStringView line : QStringView(_text).split(u'\n')) {
        Paragraph paragraph;
        paragraph.layout = std::make_unique<QTextLayout>(line.toString(), _font);
        paragraph.layout->setCacheEnabled(true);
        paragraph.start = start;
        _paragraphs.push_back(std::move(paragraph));
        // The extra one stands for the line break, which no paragraph contains: "ab\ncd" gives
        // starts of 0 and 3.
        start += int(line.size()) + 1;
    }
}

qreal TextBlock::layout(qreal width) {
    if (width == _width) {
        return _height;
    }
    if (!_shaped) {
        _shape();
    }
    _width = width;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qreal y = 0;
    _naturalWidth = 0;
    for (Paragraph& paragraph : _paragraphs) {
        paragraph.top = y;
        QTextLayout& layout = *paragraph.layout;
        layout.setTextOption(option);
        layout.beginLayout();
        // An empty paragraph also yields one line, which is how a blank line gets its full height.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setLeadingIncluded(false);
            // Lines stand on the style's line height, the text centred in it.
            line.setPosition(QPointF(0, y - paragraph.top + (_lineHeight - line.height()) / 2));
            _naturalWidth = std::max(_naturalWidth, line.naturalTextWidth());
            y += _lineHeight;
        }
        layout.endLayout();
    }
    _height = std::ceil(y);
    return _height;
}

void TextBlock::paint(QPainter& painter, QPointF origin, const QColor& colour,
                      const SelectionRange* selected, const QColor& selectionColour) const {
    const QRectF clip = painter.clipBoundingRect();
    painter.setPen(colour);
    for (const Paragraph& paragraph : _paragraphs) {
        const QPointF at = origin + QPointF(0, paragraph.top);
        const QRectF box = paragraph.layout->boundingRect().translated(at);
        // An empty clip rectangle means the painter has no clip, so everything is drawn. The
        // margin of one line height keeps paragraphs right at the edge of the clip.
        if (!clip.isEmpty() && !clip.intersects(box.adjusted(0, -_lineHeight, 0, _lineHeight))) {
            continue;
        }
        QList<QTextLayout::FormatRange> formats;
        if (selected) {
            const int length = int(paragraph.layout->text().size());
            // Going one past the length lets the selection cover the line break. For "ab\ncd" with
            // 1 to 4 selected, the first paragraph gets 1 to 3 and the second 0 to 1. A paragraph
            // outside the selection ends with both values equal and gets no format.
            const int from = std::clamp(selected->from.offset - paragraph.start, 0, length + 1);
            const int to = std::clamp(selected->to.offset - paragraph.start, 0, length + 1);
            if (to > from) {
                QTextLayout::FormatRange range;
                range.start = from;
                range.length = to - from;
                range.format.setBackground(selectionColour);
                formats << range;
            }
        }
        paragraph.layout->draw(&painter, at, formats);
    }
}

// Finds the last paragraph whose top is not below y, or the first one when y lies above them all.
// Null comes back only when there are no paragraphs.
const TextBlock::Paragraph* TextBlock::_paragraphAt(qreal y) const {
    const Paragraph* found = nullptr;
    for (const Paragraph& paragraph : _paragraphs) {
        if (paragraph.top > y && found) {
            break;
        }
        found = &paragraph;
    }
    return found;
}

int TextBlock::offsetAt(QPointF local) const {
    if (_paragraphs.empty() || local.y() < 0) {
        return 0;
    }
    // Below the text means its end, as above it means its start, so a drag that leaves the block
    // selects up to that side.
    if (local.y() >= _height) {
        return length();
    }
    const Paragraph* paragraph = _paragraphAt(local.y());
    const QTextLayout& layout = *paragraph->layout;
    const qreal y = local.y() - paragraph->top;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // The last line takes whatever is left of the paragraph, so a point in it always finds a
        // line.
        if (y < line.y() + _lineHeight || i == layout.lineCount() - 1) {
            return paragraph->start + line.xToCursor(local.x());
        }
    }
    return paragraph->start;
}

std::optional<rendering::SelectionPosition>
TextBlock::moved(const rendering::SelectionPosition& edge,
                 rendering::SelectionEvent::Granularity granularity, bool forward) const {
    // The string has a single part, so the part of the edge is ignored and the result is in part
    // 0. An empty result is passed on as it is.
    const auto offset = rendering::movedInText(_text, edge.offset, granularity, forward);
    return offset ? std::optional(rendering::SelectionPosition{0, *offset}) : std::nullopt;
}

std::vector<QRectF> TextBlock::rangeRects(int from, int to) const {
    std::vector<QRectF> rects;
    for (const Paragraph& paragraph : _paragraphs) {
        const int length = int(paragraph.layout->text().size());
        // Clamped to the length itself, unlike in paint(): a line break has no character box to
        // report.
        const int start = std::clamp(from - paragraph.start, 0, length);
        const int end = std::clamp(to - paragraph.start, 0, length);
        for (const QRectF& rect : rendering::textLayoutRangeRects(*paragraph.layout, start, end)) {
            rects.push_back(rect.translated(0, paragraph.top));
        }
    }
    return rects;
}

QRectF TextBlock::caretRect(const rendering::SelectionPosition& edge) const {
    const int offset = std::clamp(edge.offset, 0, length());
    // Searching backwards finds the last paragraph that starts at or before the offset. In
    // "ab\ncd" offset 2 is the caret after "b", and 3 the caret before "c".
    for (auto paragraph = _paragraphs.rbegin(); paragraph != _paragraphs.rend(); ++paragraph) {
        if (paragraph->start > offset) {
            continue;
        }
        const int local = offset - paragraph->start;
        const QTextLine line = paragraph->layout->lineForTextPosition(local);
        // A paragraph without lines cannot place a caret; the rectangle at the block's origin is
        // returned instead.
        if (!line.isValid()) {
            break;
        }
        return QRectF(line.cursorToX(local), paragraph->top + line.y(), 1, _lineHeight);
    }
    return QRectF(0, 0, 1, _lineHeight);
}

SelectionRange TextBlock::wordAt(QPointF local) const {
    const auto [from, to] = rendering::wordAround(_text, offsetAt(local));
    return {{0, from}, {0, to}};
}

QString TextBlock::textIn(const SelectionRange& range) const {
    // Offsets beyond the text are pulled to its ends, and a reversed or empty range gives an empty
    // string.
    const int from = std::clamp(range.from.offset, 0, length());
    const int to = std::clamp(range.to.offset, 0, length());
    return to > from ? _text.mid(from, to - from) : QString();
}

} // namespace kavex
