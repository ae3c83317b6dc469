// SPDX-License-Identifier: MIT
#include "rendering/layout/CodeView.h"

#include "rendering/highlight/HighlightScopes.h"

#include <QFontMetricsF>
#include <QPainter>

namespace kavex::rendering {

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
    if (_width > 0)
        layout(_width);
}

void CodeView::layout(qreal width) {
    _width = width;
    _layout->beginLayout();
    qreal y = 0;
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

} // namespace kavex::rendering
