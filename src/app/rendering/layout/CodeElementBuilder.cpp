// SPDX-License-Identifier: MIT
#include "rendering/layout/CodeElementBuilder.h"

#include "rendering/highlight/CodeHighlighter.h"
#include "rendering/highlight/HighlightService.h"

#include <QFontMetricsF>

#include <algorithm>

namespace kavex::rendering {

// Puts code into an answer in two ways: as a styled run in a line of text, or as a block recorded
// in the LaidOutBlock as fills, labels, copy buttons and one code unit. A block's text goes
// through displayedCode() into a CodeView, which must be laid out before its height and natural
// width can size the boxes around it. Sizes and colours come from the style, held by reference, so
// the style has to outlive the builder.
void CodeElementBuilder::addInline(InlineFlow& flow, const QString& code, int textPixelSize,
                                   const QColor& colour) const {
    QFont mono = _style.mono;
    // One pixel under the text around it, but at least 8: text of 16 gives 15, text of 8 stays at
    // 8.
    mono.setPixelSize(std::max(8, textPixelSize - 1));
    flow.addCode(code, {mono, colour, _style.inlineCodeBox, _style.inlineCodeRadius,
                        _style.inlineCodePadding});
}

QString CodeElementBuilder::displayedCode(const QString& code) const {
    QString text = code;
    // Each tab becomes the same number of spaces wherever it stands, not a jump to the next tab
    // stop.
    text.replace(QLatin1Char('\t'), QString(_style.tabWidth, QLatin1Char(' ')));
    // Blanks of any kind go from the end, so code of blanks alone ends up empty.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    // Leading blank lines go; the first line's indentation is code and stays.
    qsizetype start = 0;
    // For two line breaks, two spaces and an x, start ends at 2 and the two spaces are kept.
    for (qsizetype i = 0; i < text.size() && text[i].isSpace(); ++i) {
        if (text[i] == QLatin1Char('\n'))
            start = i + 1;
    }
    return text.mid(start);
}

qreal CodeElementBuilder::addBlock(const AnswerNode& node, QPointF at, qreal width,
                                   LaidOutBlock& out) const {
    const qreal box = _style.codeBoxPadding;
    // Kept as an index, since later push_backs may move the fills; the height stays 0 until the
    // content is measured.
    const size_t boxIndex = out.fills.size();
    out.fills.push_back({QRectF(at, QSizeF(width, 0)), _style.codeBox, _style.codeBoxRadius});
    const QPointF inner = at + QPointF(box, box);
    const qreal innerWidth = width - 2 * box;
    LaidOutBlock::Unit unit;
    unit.type = LaidOutBlock::Unit::Type::Code;
    qreal height = 0;
    if (node.target.isEmpty()) {
        // No language: drawn like inline code, on its small box.
        const qreal pad = _style.inlineCodePadding;
        unit.code = std::make_shared<CodeView>(displayedCode(node.text), _style.mono, _style.text,
                                               _style.monoLineHeight);
        unit.code->layout(innerWidth - 2 * pad);
        unit.origin = inner + QPointF(pad, pad);
        height = unit.code->height() + 2 * pad;
        out.fills.push_back(
            {QRectF(inner,
                    QSizeF(std::min(innerWidth, unit.code->naturalWidth() + 2 * pad + 1), height)),
             _style.inlineCodeBox, _style.inlineCodeRadius});
    } else {
        const qreal pad = _style.codePadding;
        const QString code = displayedCode(node.text);
        unit.code =
            std::make_shared<CodeView>(code, _style.mono, _style.codeText, _style.monoLineHeight);
        unit.language = node.target;
        if (CodeHighlighter::knows(node.target)) {
            // Looked up by the displayed text, as the spans' offsets must fit what the view holds.
            // On a miss the unit keeps the key and the code is plain for now.
            if (auto spans = HighlightService::instance().lookup(node.target, code))
                unit.code->setSpans(*spans, _style.darkCode);
            else
                unit.highlightKey = HighlightService::keyOf(node.target, code);
        }
        unit.code->layout(innerWidth - 2 * pad);
        unit.origin = inner + QPointF(pad, _style.codeTopPadding);
        height = _style.codeTopPadding + unit.code->height() + pad;
        const QRectF background(inner, QSizeF(innerWidth, height));
        out.fills.push_back(
            {.rect = background, .colour = _style.codeBackground, .radius = _style.codeRadius});
        // An opaque background hides the box under it: the box is filled only around it.
        if (_style.codeBackground.alpha() == 255) {
            out.fills[boxIndex].covered = background;
            out.fills[boxIndex].coveredRadius = _style.codeRadius;
        }
        const QFontMetricsF label(_style.label);
        out.labels.push_back(
            {inner + QPointF(_style.codeLabelLeft, _style.codeLabelTop + label.ascent()),
             node.target, _style.label, _style.codeLabel});
        // The button carries the code as written, with its tabs and blank ends, not the displayed
        // form.
        out.copyButtons.push_back({QRectF(inner.x() + innerWidth - _style.copyButtonSize, inner.y(),
                                          _style.copyButtonSize, _style.copyButtonSize),
                                   node.text});
    }
    out.units.push_back(std::move(unit));
    out.fills[boxIndex].rect.setHeight(height + 2 * box);
    return height + 2 * box;
}

} // namespace kavex::rendering
