// SPDX-License-Identifier: MIT
#include "rendering/layout/CodeView.h"

#include "rendering/highlight/HighlightScopes.h"
#include "rendering/layout/TextLayoutRanges.h"

#include <QFontMetricsF>
#include <QPainter>

#include <limits>

namespace kavex::rendering {

// Holds a block of code as one text layout that wraps to a width, and answers painting, hit
// testing and caret questions from it. The text is kept twice, with line breaks in _text and line
// separators in the layout; each is one character, so offsets mean the same in both. layout() must
// run before heights, widths or positions are read, while setSpans() may come before or after it.
// firstDifference() gives the height from which two laid out views may differ.
CodeView::CodeView(QString text, QFont font, QColor colour, qreal lineHeight)
    : _text(std::move(text))
    , _font(std::move(font))
    , _colour(std::move(colour))
    , _lineHeight(lineHeight)
    , _layout(std::make_unique<QTextLayout>(
          QString(_text).replace(QLatin1Char('\n'), QChar::LineSeparator), _font)) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    _layout->setTextOption(option);
    // Keeps the layout data after endLayout(), which Qt otherwise drops and has to rebuild for
    // drawing.
    _layout->setCacheEnabled(true);
}

void CodeView::setSpans(const std::vector<HighlightSpan>& spans, bool onDark) {
    QList<QTextLayout::FormatRange> formats;
    formats.reserve(qsizetype(spans.size()));
    for (const HighlightSpan& span : spans) {
        QTextLayout::FormatRange range;
        range.start = span.start;
        range.length = span.length;
        if (span.style.colour.isValid())
            range.format.setForeground(onDark ? HighlightScopes::onDark(span.style.colour)
                                              : span.style.colour);
        if (span.style.background.isValid())
            range.format.setBackground(span.style.background);
        if (span.style.italic)
            range.format.setFontItalic(true);
        if (span.style.bold)
            range.format.setFontWeight(QFont::Bold);
        formats.append(range);
    }
    _layout->setFormats(formats);
    _hasSpans = true;
    // Formats take part in the layout, so a view already laid out is laid out again at its width;
    // before that _width is 0 and the coming layout() picks them up.
    if (_width > 0)
        layout(_width);
}

void CodeView::layout(qreal width) {
    _width = width;
    _layout->beginLayout();
    qreal y = 0;
    // With a line height of 20 and a font height of 16 the leading is 4: the first line sits at 2,
    // the next at 22. A line taller than the line height takes its own height.
    const qreal leading = std::max<qreal>(0, _lineHeight - QFontMetricsF(_font).height());
    while (true) {
        QTextLine line = _layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y + leading / 2));
        y += std::max(_lineHeight, line.height());
    }
    _layout->endLayout();
    _height = y;
}

// The widest line as wrapped by the last layout(), not the width the code would take unwrapped.
qreal CodeView::naturalWidth() const {
    qreal widest = 0;
    for (int i = 0; i < _layout->lineCount(); ++i)
        widest = std::max(widest, _layout->lineAt(i).naturalTextWidth());
    return widest;
}

void CodeView::paint(QPainter& painter, QPointF origin, int selectionFrom, int selectionTo,
                     const QColor& selection) const {
    painter.setPen(_colour);
    QList<QTextLayout::FormatRange> selections;
    if (selectionTo > selectionFrom) {
        QTextLayout::FormatRange range;
        range.start = selectionFrom;
        range.length = selectionTo - selectionFrom;
        range.format.setBackground(selection);
        selections.append(range);
    }
    _layout->draw(&painter, origin, selections);
}

int CodeView::positionAt(QPointF local) const {
    if (local.y() < 0)
        return 0;
    for (int i = 0; i < _layout->lineCount(); ++i) {
        const QTextLine line = _layout->lineAt(i);
        // Only the lower edge is tested, so a point in the gap between two lines counts as the
        // lower line.
        if (local.y() < line.rect().bottom())
            return line.xToCursor(local.x());
    }
    return int(_text.size());
}

QRectF CodeView::caretRect(int offset) const {
    offset = std::clamp(offset, 0, int(_text.size()));
    const QTextLine line = _layout ? _layout->lineForTextPosition(offset) : QTextLine();
    if (!line.isValid())
        return QRectF(0, 0, 1, _lineHeight);
    return QRectF(line.cursorToX(offset), line.y(), 1, line.height());
}

std::vector<QRectF> CodeView::rangeRects(int from, int to) const {
    return _layout ? textLayoutRangeRects(*_layout, from, to) : std::vector<QRectF>{};
}

qreal CodeView::firstDifference(const CodeView& other) const {
    if (_text == other._text && _hasSpans == other._hasSpans && !_hasSpans &&
        _height == other._height)
        return std::numeric_limits<qreal>::infinity();
    // Colours depend on what follows; and a font or colour of its own changes every line.
    if (_hasSpans || other._hasSpans || _font != other._font || _colour != other._colour ||
        _lineHeight != other._lineHeight || !_layout || !other._layout)
        return 0;
    qsizetype same = 0;
    const qsizetype common = std::min(_text.size(), other._text.size());
    // For "let cou" against "let count" the texts agree for 7 characters; stepping back to the
    // word's start leaves 4.
    while (same < common && _text[same] == other._text[same])
        ++same;
    // A word that grows may no longer fit the line it started on: wrapping moves it whole.
    while (same > 0 && !_text[same - 1].isSpace())
        --same;
    const auto lineTop = [same](const QTextLayout& layout) {
        const QTextLine line = layout.lineForTextPosition(int(same));
        if (!line.isValid())
            return layout.lineCount() > 0 ? layout.lineAt(layout.lineCount() - 1).y() : qreal(0);
        // One line above the line holding the difference, or the first line if there is none
        // above.
        const int above = std::max(0, line.lineNumber() - 1);
        return layout.lineAt(above).y();
    };
    // The two views may wrap differently, so the higher of the two tops counts.
    return std::max<qreal>(0, std::min(lineTop(*_layout), lineTop(*other._layout)));
}

} // namespace kavex::rendering
