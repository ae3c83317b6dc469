// SPDX-License-Identifier: MIT
#include "rendering/layout/BlockLayouter.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace kavex::rendering {
namespace {

using Kind = AnswerNode::Kind;

// Lays out a tree of answer nodes into flat lists of positioned units, fills, labels and
// checkboxes. layout() enters _block(), which dispatches on the node kind and recurses through
// lists, quotes and footnotes. The helpers append to one shared LaidOutBlock at the position they
// are given and return the height they used, from which the caller places what follows. Text
// passes through _inlines(), which carries the current font and colour down into an InlineFlow.
// The order of appended units matters, because list and footnote markers take their baseline from
// the first unit of their content.
bool isDisplayFormulaParagraph(const AnswerNode& node) {
    return node.kind == Kind::Paragraph && node.children.size() == 1 &&
           node.children.front().kind == Kind::Latex && node.children.front().flag;
}

} // namespace

// Shares width among table columns; natural and words must have the same length. With natural 100
// and 300, words 50 and 80 and a width of 250, the words take 130 and the spare 120 is split by
// the missing 50 and 220, giving about 72 and 178.
std::vector<qreal> BlockLayouter::columnWidths(const std::vector<qreal>& natural,
                                               const std::vector<qreal>& words, qreal width,
                                               qreal least) {
    qreal total = 0;
    qreal wordTotal = 0;
    for (size_t c = 0; c < natural.size(); ++c) {
        total += natural[c];
        // The longest word is rounded up by the caller and can exceed the natural width slightly;
        // the smaller value keeps the later difference from going negative.
        wordTotal += std::min(words[c], natural[c]);
    }
    std::vector<qreal> widths = natural;
    if (total <= width)
        return widths;
    // Words of 200 and 100 in a width of 150 shrink to 100 and 50. The lower bound least may push
    // the sum past width.
    if (wordTotal >= width) {
        // Not even the longest words fit: they share the width and break.
        for (size_t c = 0; c < widths.size(); ++c)
            widths[c] = std::max(least, std::min(words[c], natural[c]) * width / wordTotal);
        return widths;
    }
    // Every column gets its longest word; what is left goes where the text wants more.
    const qreal spare = width - wordTotal;
    // This is above zero, since total exceeds width and width exceeds wordTotal here, so the
    // division below is defined.
    const qreal wanted = total - wordTotal;
    for (size_t c = 0; c < widths.size(); ++c) {
        const qreal word = std::min(words[c], natural[c]);
        widths[c] = word + (natural[c] - word) * spare / wanted;
    }
    return widths;
}

LaidOutBlock BlockLayouter::layout(const AnswerNode& block, qreal width) const {
    LaidOutBlock out;
    // Positions are relative to the block's own top left corner, and widths below 40 are laid out
    // as 40.
    out.height = _block(block, QPointF(0, 0), std::max<qreal>(width, 40), out);
    return out;
}

// The style is passed by value, so a change made for one child ends with it, while nested nodes
// add up: strong inside emphasis is both bold and italic.
void BlockLayouter::_inlines(const AnswerNode& node, Inline style, InlineFlow& flow) const {
    for (const AnswerNode& child : node.children) {
        Inline inner = style;
        switch (child.kind) {
        case Kind::Text:
            flow.addText(child.text, {style.font, style.colour, style.link, style.strike});
            break;
        case Kind::Emphasis:
            inner.font.setItalic(true);
            _inlines(child, inner, flow);
            break;
        case Kind::Strong:
            inner.font.setWeight(QFont::Bold);
            _inlines(child, inner, flow);
            break;
        case Kind::Strikethrough:
            inner.strike = true;
            _inlines(child, inner, flow);
            break;
        case Kind::Link:
            // A link without a target gets a space, so its link string still differs from the
            // empty one that plain text carries.
            inner.link = child.target.isEmpty() ? QStringLiteral(" ") : child.target;
            inner.colour = _style.link;
            _inlines(child, inner, flow);
            break;
        case Kind::InlineCode:
            _code.addInline(flow, child.text, style.font.pixelSize(), style.colour);
            break;
        case Kind::Latex:
            _latex.addTo(flow, child, {style.font, style.colour, {}, false});
            break;
        case Kind::LineBreak:
            flow.addBreak();
            break;
        case Kind::FootnoteReference: {
            QFont small = style.font;
            // Three quarters of the surrounding size, but at least 8: 16 gives 12, while 10 gives
            // 7 and is raised to 8.
            small.setPixelSize(std::max(8, style.font.pixelSize() * 3 / 4));
            const QString label = child.text.isEmpty() ? QStringLiteral("*") : child.text;
            flow.addText(QStringLiteral("[%1]").arg(label), {small, _style.link, {}, false});
            break;
        }
        default:
            // Other kinds have no look of their own here, but the text inside them is still drawn
            // in the surrounding style.
            _inlines(child, style, flow);
            break;
        }
    }
}

// The flow comes back filled but not laid out; the caller has to call layout() before it reads a
// height.
std::shared_ptr<InlineFlow> BlockLayouter::_flow(const AnswerNode& node, const QFont& font) const {
    auto flow = std::make_shared<InlineFlow>();
    _inlines(node, {font, _style.text, {}, false}, *flow);
    return flow;
}

qreal BlockLayouter::_flowBlock(const AnswerNode& node, QPointF at, qreal width, const QFont& font,
                                qreal lineHeight, LaidOutBlock& out) const {
    auto flow = _flow(node, font);
    // An empty flow leaves no unit behind, so a marker looking for a first baseline does not find
    // it.
    if (flow->isEmpty())
        return 0;
    flow->layout(width, lineHeight);
    LaidOutBlock::Unit unit;
    unit.type = LaidOutBlock::Unit::Type::Flow;
    unit.origin = at;
    unit.flow = flow;
    out.units.push_back(std::move(unit));
    return flow->height();
}

// Without a built formula the error text is set as a body paragraph in its place, and without an
// error text nothing is drawn.
qreal BlockLayouter::_displayFormula(const AnswerNode& latex, QPointF at, qreal width,
                                     LaidOutBlock& out) const {
    const LatexElementBuilder::Built built = _latex.build(latex);
    if (!built.latex) {
        if (built.error.isEmpty())
            return 0;
        AnswerNode paragraph = AnswerNode::make(Kind::Paragraph);
        paragraph.children.push_back(AnswerNode::make(Kind::Text, built.error));
        return _flowBlock(paragraph, at, width, _style.body, _style.bodyLineHeight, out);
    }
    out.units.push_back(_latex.displayUnit(*built.latex, at, width));
    const LaidOutBlock::Unit& unit = out.units.back();
    // The formula's extent is multiplied by the scale chosen for the unit, and a low formula still
    // takes a full body line.
    return std::max((unit.formula.ascent() + unit.formula.descent()) * unit.scale,
                    _style.bodyLineHeight);
}

qreal BlockLayouter::_block(const AnswerNode& node, QPointF at, qreal width,
                            LaidOutBlock& out) const {
    switch (node.kind) {
    case Kind::FootnoteDefinition:
        return _footnote(node, at, width, out);
    case Kind::Document:
    case Kind::Item: {
        qreal y = 0;
        for (const AnswerNode& child : node.children) {
            // The gap is added only below something with height, so empty children at the start do
            // not push the content down.
            if (y > 0)
                y += _style.blockSpacing;
            y += _block(child, at + QPointF(0, y), width, out);
        }
        return y;
    }
    case Kind::Paragraph:
        if (isDisplayFormulaParagraph(node))
            return _displayFormula(node.children.front(), at, width, out);
        return _flowBlock(node, at, width, _style.body, _style.bodyLineHeight, out);
    case Kind::Heading:
        return _flowBlock(node, at, width, _style.headingFont(node.level),
                          _style.headingLineHeight(node.level), out);
    case Kind::List:
        return _list(node, at, width, out);
    case Kind::Quote: {
        LaidOutBlock::Fill bar{QRectF(at.x(), at.y(), 4, 0), _style.quoteBar, 2};
        // The bar goes in before the content's own fills, with its height still 0. It is found
        // again by index, because fills added by the content may reallocate the vector.
        const size_t barIndex = out.fills.size();
        out.fills.push_back(bar);
        AnswerNode inner = node;
        // As a Document the quote's children are simply stacked; left as a Quote, the call would
        // come back to this case without end.
        inner.kind = Kind::Document;
        const qreal h =
            _block(inner, at + QPointF(_style.quoteIndent, 0), width - _style.quoteIndent, out);
        out.fills[barIndex].rect.setHeight(h);
        return h;
    }
    case Kind::Table:
        return _table(node, at, width, out);
    case Kind::CodeBlock:
        return _code.addBlock(node, at, width, out);
    case Kind::Rule:
        out.fills.push_back({QRectF(at.x(), at.y() + 8, width, 1), _style.rule, 0});
        // 8 above the line, 1 for the line and 8 below.
        return 17;
    default:
        return 0;
    }
}

// The first unit from fromUnit on decides alone, so fromUnit must be the unit count taken before
// the content was laid out. If the content added no unit, a body line starting at top is assumed.
qreal BlockLayouter::_firstBaseline(const LaidOutBlock& out, size_t fromUnit, qreal top) const {
    for (size_t i = fromUnit; i < out.units.size(); ++i) {
        const LaidOutBlock::Unit& unit = out.units[i];
        if (unit.type == LaidOutBlock::Unit::Type::Flow)
            return unit.origin.y() + unit.flow->firstBaseline();
        if (unit.type == LaidOutBlock::Unit::Type::Formula)
            return unit.origin.y() + unit.formula.ascent() * unit.scale;
        return unit.origin.y() + QFontMetricsF(_style.mono).ascent();
    }
    return top + QFontMetricsF(_style.body).ascent();
}

qreal BlockLayouter::_list(const AnswerNode& node, QPointF at, qreal width,
                           LaidOutBlock& out) const {
    qreal y = 0;
    // Numbering starts at the node's level: 3 gives "3.", "4." and so on. Task items show a
    // checkbox instead but still use up a number.
    int number = node.level;
    const QFontMetricsF metrics(_style.body);
    for (const AnswerNode& item : node.children) {
        if (y > 0)
            y += _style.blockSpacing / 2;
        const size_t firstUnit = out.units.size();
        const QPointF itemAt = at + QPointF(_style.listIndent, y);
        const qreal h = _block(item, itemAt, width - _style.listIndent, out);
        // The marker sits on the first line's baseline, whatever that line holds.
        const qreal baseline = _firstBaseline(out, firstUnit, itemAt.y());
        if (item.task != AnswerNode::Task::None) {
            const qreal side = 14;
            // The box is 14 high and reaches 2 below the baseline, so its top lies 12 above it.
            out.checkboxes.push_back({QRectF(at.x() + 2, baseline - side + 2, side, side),
                                      item.task == AnswerNode::Task::Done, _style.text});
        } else {
            const QString marker =
                node.flag ? QString::number(number) + QLatin1Char('.') : QStringLiteral("•");
            out.labels.push_back({QPointF(at.x() + (node.flag ? 0 : 6), baseline), marker,
                                  _style.body, _style.text});
        }
        ++number;
        // An item with no content still takes one line, which leaves room for its marker.
        y += std::max(h, _style.bodyLineHeight);
    }
    return y;
}

qreal BlockLayouter::_footnote(const AnswerNode& node, QPointF at, qreal width,
                               LaidOutBlock& out) const {
    // A definition reads like a list item whose marker is its number.
    AnswerNode inner = node;
    // The changed kind makes _block() stack the children; with the old one it would call this
    // method again without end.
    inner.kind = Kind::Item;
    const size_t firstUnit = out.units.size();
    const QPointF bodyAt = at + QPointF(_style.listIndent, 0);
    const qreal h = _block(inner, bodyAt, width - _style.listIndent, out);
    const qreal baseline = _firstBaseline(out, firstUnit, at.y());
    out.labels.push_back({QPointF(at.x(), baseline), QStringLiteral("[%1]").arg(node.text),
                          _style.body, _style.link});
    return std::max(h, _style.bodyLineHeight);
}

qreal BlockLayouter::_table(const AnswerNode& node, QPointF at, qreal width,
                            LaidOutBlock& out) const {
    // Rows may differ in length, so the longest one sets the column count; shorter rows just leave
    // their last cells empty.
    size_t columns = 0;
    for (const AnswerNode& row : node.children)
        columns = std::max(columns, row.children.size());
    if (columns == 0)
        return 0;
    const qreal pad = _style.tableCellPadding;
    // Natural widths first; when they do not fit, columns share the width in proportion.
    std::vector<std::vector<std::shared_ptr<InlineFlow>>> cells;
    std::vector<qreal> natural(columns, 0);
    std::vector<qreal> words(columns, 0);
    for (const AnswerNode& row : node.children) {
        QFont font = _style.body;
        // The weight is set before measuring, so the wider letters count towards the column width.
        if (row.flag)
            font.setWeight(QFont::DemiBold);
        auto& flows = cells.emplace_back();
        for (size_t c = 0; c < row.children.size(); ++c) {
            auto flow = _flow(row.children[c], font);
            // This width is in effect unlimited and serves only to measure; the same flow is laid
            // out again below at its final width.
            flow->layout(1e6, _style.bodyLineHeight);
            // Both paddings and 1 more are added: text 40 wide with padding 8 asks for 57, and
            // after the padding is taken off again it has 41 to fit in.
            natural[c] = std::max(natural[c], flow->naturalWidth() + 2 * pad + 1);
            words[c] = std::max(words[c], std::ceil(flow->longestWord()) + 2 * pad + 1);
            flows.push_back(flow);
        }
    }
    const std::vector<qreal> widths = columnWidths(natural, words, width, 2 * pad + 16);
    qreal tableWidth = 0;
    for (qreal w : widths)
        tableWidth += w;
    qreal y = 0;
    const size_t gridStart = out.fills.size();
    for (size_t r = 0; r < cells.size(); ++r) {
        // All cells of a row are laid out before any is placed, because the tallest one sets the
        // row height.
        qreal rowHeight = _style.bodyLineHeight;
        for (size_t c = 0; c < cells[r].size(); ++c) {
            cells[r][c]->layout(widths[c] - 2 * pad, _style.bodyLineHeight);
            rowHeight = std::max(rowHeight, cells[r][c]->height());
        }
        rowHeight += 2 * pad;
        qreal x = 0;
        for (size_t c = 0; c < cells[r].size(); ++c) {
            qreal shift = 0;
            const auto align = node.children[r].children[c].align;
            // In a column 100 wide with padding 8, text using 50 leaves 34 free, so centring
            // shifts it by 17. Content wider than its cell makes this negative, and the clamp
            // below then keeps it at the left padding.
            const qreal free = widths[c] - 2 * pad - cells[r][c]->usedWidth();
            if (align == AnswerNode::Align::Center)
                shift = free / 2;
            else if (align == AnswerNode::Align::Right)
                shift = free;
            LaidOutBlock::Unit unit;
            unit.origin = at + QPointF(x + pad + std::max<qreal>(0, shift), y + pad);
            unit.flow = cells[r][c];
            out.units.push_back(std::move(unit));
            x += widths[c];
        }
        // Each row draws only the line on its top edge; the one after the loop closes the table at
        // the bottom.
        out.fills.push_back({QRectF(at.x(), at.y() + y, tableWidth, 1), _style.rule, 0});
        y += rowHeight;
    }
    out.fills.push_back({QRectF(at.x(), at.y() + y, tableWidth, 1), _style.rule, 0});
    qreal x = 0;
    // There is one more vertical line than there are columns, so the last pass must not read a
    // width. The extra 1 in the height covers the bottom line.
    for (size_t c = 0; c <= columns; ++c) {
        out.fills.push_back({QRectF(at.x() + x, at.y(), 1, y + 1), _style.rule, 0});
        if (c < columns)
            x += widths[c];
    }
    (void)gridStart;
    return y + 1;
}

} // namespace kavex::rendering
