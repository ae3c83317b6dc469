// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/page/chat/AnswerContent.h"
#include "presentation/page/chat/TextBlock.h"

namespace kavex {

// The answer as wrapped plain text with its line breaks kept.
class PlainAnswerContent : public AnswerContent {
public:
    PlainAnswerContent(QColor textColour, QColor selectionColour);

    void setText(const QString& text) override { _text.setText(text); }
    // The offsets, boxes and carets given below come from this same block, so they follow the
    // width last laid out here.
    qreal layout(qreal width) override { return _text.layout(width); }
    [[nodiscard]] qreal estimateHeight(const QString& text, qreal width) const override;
    void paint(QPainter& painter, QPointF origin, const QRectF& clip,
               const rendering::SelectionRange* selected) const override;

    // The whole answer is a single part, so positions made here have part 0. A text of 12
    // characters ends at {0, 12}.
    [[nodiscard]] rendering::SelectionPosition selectionEnd() const override {
        return {0, _text.length()};
    }
    [[nodiscard]] rendering::SelectionPosition positionAt(QPointF local) const override {
        return {0, _text.offsetAt(local)};
    }
    [[nodiscard]] rendering::SelectionRange wordAt(QPointF local) const override {
        return _text.wordAt(local);
    }
    [[nodiscard]] QString selectedText(const rendering::SelectionRange& range) const override {
        return _text.textIn(range);
    }
    [[nodiscard]] std::optional<QRectF>
    caretRect(const rendering::SelectionPosition& edge) const override {
        return _text.caretRect(edge);
    }
    [[nodiscard]] std::optional<rendering::SelectionPosition>
    moved(const rendering::SelectionPosition& edge,
          rendering::SelectionEvent::Granularity granularity, bool forward) const override {
        return _text.moved(edge, granularity, forward);
    }
    // Plain text has no links; an empty string says so.
    [[nodiscard]] QString linkAt(QPointF) const override { return {}; }
    // One text for the one part, so a match found in it belongs to part 0, the only part
    // rangeRects() answers for.
    [[nodiscard]] QStringList searchTexts() const override { return {_text.text()}; }
    [[nodiscard]] std::vector<QRectF> rangeRects(int part, int from, int to) const override {
        // Another part number gives no boxes rather than boxes from the wrong text.
        return part == 0 ? _text.rangeRects(from, to) : std::vector<QRectF>{};
    }

private:
    TextBlock _text;
    QColor _textColour;
    QColor _selectionColour;
};

} // namespace kavex
