// SPDX-License-Identifier: MIT
#include "rendering/AnswerDocument.h"

#include "rendering/RenderLimits.h"
#include "rendering/highlight/HighlightService.h"
#include "rendering/layout/BlockLayouter.h"
#include "rendering/markdown/MarkdownParser.h"
#include "rendering/selection/TextMoves.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <limits>

namespace kavex::rendering {

// Keeps an answer as a list of top-level blocks and redoes only the work that new text calls for.
// setText() parses the changed tail, layout() measures and places blocks from the first unplaced
// one, and painting, hit testing and selection read the result. _placedBlocks counts the leading
// blocks whose place is valid, and _changedTop gathers the highest changed y until it is taken.
// Units are numbered through all blocks, so a position is a unit number and an offset.
// Highlighting arrives later by signal and asks only for a repaint.
AnswerDocument::AnswerDocument(const AnswerStyle& style, QObject* parent)
    : QObject(parent)
    , _style(style) {
    connect(&HighlightService::instance(), &HighlightService::ready, this,
            &AnswerDocument::_onHighlighted);
}

AnswerDocument::~AnswerDocument() = default;

void AnswerDocument::setText(const QString& input) {
    const QString text = input.left(kMaxAnswerChars);
    if (text == _text)
        return;
    // One pass over the old text however long the answer: memcmp is the fastest there is.
    const bool grows =
        !_blocks.empty() && text.size() >= _text.size() &&
        std::memcmp(text.constData(), _text.constData(), size_t(_text.size()) * sizeof(QChar)) == 0;
    // Definitions lie within one line: only the line the old text ended in and the new
    // lines can hold one that was not seen before.
    const qsizetype unseen = grows ? _text.lastIndexOf(QLatin1Char('\n')) + 1 : 0;
    _text = text;
    // A reference definition can change links in blocks far above it. Once one may be present the
    // flag stays set, and each later change parses the text from its start. For the old text
    // "a\nb" the search begins at offset 2, the start of the unfinished line.
    if (!_wholeText)
        _wholeText = MarkdownParser::mayDefineReferences(QStringView(_text).mid(unseen));
    // Blocks before the last two are closed: appended text cannot change them. The one
    // before the last can still change, when the last is a line still arriving that may turn
    // into its continuation (a table row, a list item).
    _reparseFrom(grows && !_wholeText ? std::max<qsizetype>(0, qsizetype(_blocks.size()) - 2) : 0);
}

void AnswerDocument::_reparseFrom(qsizetype index) {
    // Parsing resumes at the source offset of the first block to redo, with the count of formulas
    // above it passed on. With five blocks and index 3, blocks 0 to 2 are not touched.
    const qsizetype start = index > 0 ? _blocks[size_t(index)].start : 0;
    const int formulasAbove = index > 0 ? _blocks[size_t(index)].formulasBefore : 0;
    ParsedAnswer parsed = MarkdownParser::parse(QStringView(_text).mid(start), formulasAbove);
    // The old tail is moved aside so that its layouts can be handed to the new blocks. Old and new
    // are matched by their position in the tail.
    std::vector<Block> old;
    old.reserve(_blocks.size() - size_t(index));
    for (size_t i = size_t(index); i < _blocks.size(); ++i)
        old.push_back(std::move(_blocks[i]));
    _blocks.resize(size_t(index));
    for (size_t i = 0; i < parsed.document.children.size(); ++i) {
        Block block;
        block.node = std::move(parsed.document.children[i]);
        // The parser saw only the tail, so its offsets are shifted back to the whole text.
        block.start = start + parsed.blockStarts[qsizetype(i)];
        block.formulasBefore = parsed.formulasBefore[qsizetype(i)];
        // An unchanged block keeps its layout.
        if (i < old.size() && old[i].node == block.node && old[i].start == block.start) {
            block.laidOut = std::move(old[i].laidOut);
            block.laidOutWidth = old[i].laidOutWidth;
            block.y = old[i].y;
            block.previous = std::move(old[i].previous);
            block.previousY = old[i].previousY;
            block.previousWidth = old[i].previousWidth;
        } else if (i < old.size() && old[i].start == block.start) {
            // The block begins at the same place but its content changed. Its old layout is kept
            // for layout() to find where the two first differ. If the text changed again before a
            // layout was made, the older layout is passed on, as it is the last one that was made.
            if (old[i].laidOut) {
                block.previous = std::move(old[i].laidOut);
                block.previousY = old[i].y;
                block.previousWidth = old[i].laidOutWidth;
            } else {
                block.previous = std::move(old[i].previous);
                block.previousY = old[i].previousY;
                block.previousWidth = old[i].previousWidth;
            }
        }
        _blocks.push_back(std::move(block));
    }
    _reparsed = int(parsed.document.children.size());
    // Blocks from index on must be placed again, even those that kept their layout, because their
    // y or first unit may have moved.
    _placedBlocks = std::min(_placedBlocks, size_t(index));
}

void AnswerDocument::layout(qreal width) {
    // A new width makes every layout stale, so placing starts again from the top and everything
    // counts as changed.
    if (width != _width) {
        _placedBlocks = 0;
        _changedTop = 0;
    } else if (_placedBlocks == _blocks.size()) {
        return;
    }
    _width = width;
    const BlockLayouter layouter(_style);
    // Blocks above the first changed one keep their place: only those below move.
    qreal y = 0;
    size_t units = 0;
    // Placing goes on below the last valid block: if that one has y 100 and height 20, the next
    // starts from 120 before spacing is added.
    if (_placedBlocks > 0) {
        const Block& above = _blocks[_placedBlocks - 1];
        y = above.y + above.laidOut->height;
        units = above.firstUnit + above.laidOut->units.size();
    }
    for (size_t i = _placedBlocks; i < _blocks.size(); ++i) {
        Block& block = _blocks[i];
        const bool fresh = !block.laidOut || block.laidOutWidth != width;
        if (fresh) {
            block.laidOut = std::make_shared<LaidOutBlock>(layouter.layout(block.node, width));
            block.laidOutWidth = width;
        }
        const qreal above = y;
        // Spacing goes only between blocks, so the first stays at 0. Heights 20 and 30 with a
        // spacing of 10 give tops 0 and 30 and a total height of 60.
        if (y > 0)
            y += _style.blockSpacing;
        // Two layouts can be compared only at the same width and the same y. Then the change
        // starts at their first difference, so a growing paragraph need not be repainted from its
        // top. Otherwise the change starts at the end of the block above, gap included.
        const bool comparable =
            fresh && block.previous && block.previousWidth == width && block.previousY == y;
        if (comparable)
            _changedTop =
                std::min(_changedTop, y + block.laidOut->firstDifference(*block.previous));
        else if (fresh || block.y != y)
            _changedTop = std::min(_changedTop, above);
        // The old layout has served its purpose here; keeping it would compare a later change
        // against an outdated one.
        block.previous.reset();
        block.y = y;
        block.firstUnit = units;
        y += block.laidOut->height;
        units += block.laidOut->units.size();
    }
    _placedBlocks = _blocks.size();
    // When the height changes, the strip between the old and the new end changes as well, so the
    // smaller of the two bounds the repaint.
    if (y != _height)
        _changedTop = std::min({_changedTop, y, _height});
    _height = y;
}

// Reading also resets the mark. A second call without a change in between returns the height,
// meaning that nothing above the bottom changed.
qreal AnswerDocument::takeChangedTop() {
    const qreal top = std::min(_changedTop, _height);
    _changedTop = std::numeric_limits<qreal>::infinity();
    return top;
}

size_t AnswerDocument::_firstBlockEndingBelow(qreal y) const {
    // Placed blocks follow one another: their bottoms never decrease.
    const auto placedEnd = _blocks.begin() + qsizetype(_placedBlocks);
    // A block ending exactly at y counts as above it. With bottoms at 20, 60 and 90 and y = 60,
    // the result is block 2.
    return size_t(std::partition_point(
                      _blocks.begin(), placedEnd,
                      [y](const Block& block) { return block.y + block.laidOut->height <= y; }) -
                  _blocks.begin());
}

// Gives the first unit number of a block and the number after its last. Blocks without a layout
// count as having no units.
std::pair<size_t, size_t> AnswerDocument::_unitSpan(size_t block) const {
    size_t first = 0;
    for (size_t i = 0; i < block; ++i)
        first += _blocks[i].laidOut ? _blocks[i].laidOut->units.size() : 0;
    return {first, first + (_blocks[block].laidOut ? _blocks[block].laidOut->units.size() : 0)};
}

void AnswerDocument::paint(QPainter& painter, QPointF origin, const QRectF& clip,
                           const AnswerSelection* selection) const {
    // Only the blocks inside the clip are visited, however long the answer.
    const size_t first = clip.isNull() ? 0 : _firstBlockEndingBelow(clip.top() - origin.y());
    // With the clip below all blocks, first equals _placedBlocks; there is no block to read then,
    // and the loop does not run.
    size_t unitBase = first < _placedBlocks ? _blocks[first].firstUnit : 0;
    for (size_t i = first; i < _placedBlocks; ++i) {
        const Block& block = _blocks[i];
        // Blocks are in order from top to bottom, so the first one past the clip ends the walk.
        if (!clip.isNull() && origin.y() + block.y >= clip.bottom())
            break;
        const size_t units = block.laidOut->units.size();
        const QRectF bounds(origin.x(), origin.y() + block.y, _width, block.laidOut->height);
        if (bounds.intersects(clip) || clip.isNull()) {
            std::vector<UnitRange> selected;
            if (selection) {
                // The ranges are matched to units by index, so units outside the selection need
                // their entry too, an empty one.
                for (size_t u = 0; u < units; ++u)
                    selected.push_back(
                        _rangeOf(int(unitBase + u), block.laidOut->units[u].length(), *selection));
            }
            // The pressed point is kept in document coordinates, while a block paints and compares
            // in its own.
            const std::optional<QPointF> pressed =
                _pressedAt ? std::optional(*_pressedAt - QPointF(0, block.y)) : std::nullopt;
            block.laidOut->paint(painter, origin + QPointF(0, block.y), selected, _style.selection,
                                 pressed, clip);
        }
        unitBase += units;
    }
}

AnswerHit AnswerDocument::hitTest(QPointF point) const {
    AnswerHit hit;
    size_t unitBase = 0;
    for (const Block& block : _blocks) {
        if (!block.laidOut)
            continue;
        const LaidOutBlock& laidOut = *block.laidOut;
        const QPointF local = point - QPointF(0, block.y);
        // The gap below a block belongs to that block. For blocks passed on the way, the end of
        // their last unit is remembered, so a point below the whole answer lands at the end of its
        // text.
        if (local.y() >= laidOut.height + _style.blockSpacing) {
            unitBase += laidOut.units.size();
            if (!laidOut.units.empty())
                hit.position = {int(unitBase - 1), laidOut.units.back().length()};
            continue;
        }
        for (const auto& button : laidOut.copyButtons) {
            if (button.rect.contains(local))
                hit.copyCode = button.code;
        }
        // The unit under the point, or the last one above it.
        for (size_t u = 0; u < laidOut.units.size(); ++u) {
            const LaidOutBlock::Unit& unit = laidOut.units[u];
            const QRectF bounds = unit.bounds();
            // Stopping before a unit that starts below the point leaves the hit on the unit above.
            // The first unit is always tried, so a point above it still gets a position.
            if (local.y() < bounds.top() && u > 0)
                break;
            const auto [offset, inside] = unit.positionAt(local);
            hit.position = {int(unitBase + u), offset, inside};
            if (bounds.contains(local)) {
                if (unit.type == LaidOutBlock::Unit::Type::Flow) {
                    hit.link = unit.flow->linkAt(local - unit.origin);
                    for (const QRectF& rect : unit.flow->formulaRects())
                        hit.overFormula |= rect.translated(unit.origin).contains(local);
                }
                if (unit.type == LaidOutBlock::Unit::Type::Formula) {
                    hit.overFormula = true;
                    // This undoes the painting steps: sideways scroll first, as it is in drawn
                    // units, then scale, then the shift from the top to the baseline. At x 30,
                    // scrolled by 10 and drawn at scale 2, the formula's own x is 20.
                    const QPointF at =
                        (local - unit.origin + QPointF(unit.scrollX, 0)) / unit.scale -
                        QPointF(0, unit.formula.ascent());
                    for (const tex::FormulaLink& link : unit.formula.links()) {
                        if (link.rect.contains(at))
                            hit.link = link.target;
                    }
                }
            }
        }
        return hit;
    }
    return hit;
}

int AnswerDocument::unitCount() const {
    return _blocks.empty() ? 0 : int(_unitSpan(_blocks.size() - 1).second);
}

AnswerSelection AnswerDocument::selectAll() const {
    AnswerSelection selection;
    const int count = unitCount();
    if (count == 0)
        return selection;
    const LaidOutBlock& last = *_blocks.back().laidOut;
    selection.focus = {count - 1, last.units.empty() ? 0 : last.units.back().length()};
    return selection;
}

UnitRange AnswerDocument::_rangeOf(int index, int length, const AnswerSelection& selection) {
    const AnswerPosition from = selection.from();
    const AnswerPosition to = selection.to();
    // Units wholly inside the selection are selected from 0 to their length; the first and
    // last units only from or up to the selection's edge.
    UnitRange range;
    // For a selection from unit 2, offset 3, to unit 4, offset 5, with units of length 10: unit 2
    // gets 3 to 10, unit 3 gets 0 to 10 and unit 4 gets 0 to 5. Unit 1 gets 10 to 10 and unit 5
    // gets 0 to 0, both empty.
    range.from = index < from.part ? length : (index == from.part ? from.offset : 0);
    range.to = index > to.part ? 0 : (index == to.part ? to.offset : length);
    if (index == from.part)
        range.fromPoint = from.point;
    if (index == to.part)
        range.toPoint = to.point;
    // A range never runs backwards; at worst it is empty.
    range.to = std::max(range.from, range.to);
    return range;
}

QString AnswerDocument::selectedText(const AnswerSelection& selection) const {
    QStringList parts;
    int index = 0;
    for (const Block& block : _blocks) {
        if (!block.laidOut)
            continue;
        for (const LaidOutBlock::Unit& unit : block.laidOut->units) {
            if (index >= selection.from().part && index <= selection.to().part) {
                const QString text = unit.text(_rangeOf(index, unit.length(), selection));
                if (!text.isEmpty())
                    parts.append(text);
            }
            // Units outside the selection are counted too, because the index must stay the
            // document-wide unit number.
            ++index;
        }
    }
    return parts.join(QLatin1Char('\n'));
}

// Each unit adds one entry, even an empty one, so an index into this list is the unit number that
// rangeRects() takes.
QStringList AnswerDocument::searchTexts() const {
    QStringList texts;
    for (size_t i = 0; i < _placedBlocks; ++i) {
        for (const LaidOutBlock::Unit& unit : _blocks[i].laidOut->units)
            texts.append(unit.searchText());
    }
    return texts;
}

std::vector<QRectF> AnswerDocument::rangeRects(int unit, int from, int to) const {
    const UnitAt found = _unitAt(unit);
    if (!found.unit)
        return {};
    std::vector<QRectF> rects = found.unit->rangeRects(from, to);
    // Units know only their place within the block, so the block's y is added for document
    // coordinates.
    for (QRectF& rect : rects)
        rect.translate(0, found.blockY);
    return rects;
}

// The returned pointer leads into the block's layout and must not be kept across setText() or
// layout(). An index below zero or past the last unit gives a null unit, which callers use as the
// sign that the document ends there.
AnswerDocument::UnitAt AnswerDocument::_unitAt(int index) const {
    int first = 0;
    for (const Block& block : _blocks) {
        if (!block.laidOut)
            continue;
        const int count = int(block.laidOut->units.size());
        if (index >= first && index < first + count)
            return {&block.laidOut->units[size_t(index - first)], block.y};
        first += count;
    }
    return {};
}

std::optional<AnswerPosition> AnswerDocument::moved(const AnswerPosition& edge,
                                                    SelectionEvent::Granularity granularity,
                                                    bool forward) const {
    const LaidOutBlock::Unit* found = _unitAt(edge.part).unit;
    if (!found)
        return std::nullopt;
    const LaidOutBlock::Unit& unit = *found;
    std::optional<int> offset;
    switch (unit.type) {
    case LaidOutBlock::Unit::Type::Formula:
        // As the formula's own keyboard rule: one step crosses it whole, the next leaves it.
        if (forward ? edge.offset < unit.length() : edge.offset > 0)
            offset = forward ? unit.length() : 0;
        break;
    case LaidOutBlock::Unit::Type::Flow:
        // No offset means there is no step left inside this text, and the move goes on to the
        // neighbouring unit. An offset that was found is then adjusted so that it does not rest
        // within an inline formula.
        offset = movedInText(unit.flow->text(), edge.offset, granularity, forward);
        if (offset)
            offset = unit.flow->outsideFormula(*offset, forward);
        break;
    case LaidOutBlock::Unit::Type::Code:
        offset = movedInText(unit.code->text(), edge.offset, granularity, forward);
        break;
    }
    if (offset)
        return AnswerPosition{edge.part, *offset};
    const int next = edge.part + (forward ? 1 : -1);
    const LaidOutBlock::Unit* neighbour = _unitAt(next).unit;
    if (!neighbour)
        return std::nullopt;
    // Moving forward enters the neighbour at its start, moving backward at its end. From the end
    // of unit 4 a forward step gives unit 5, offset 0.
    return AnswerPosition{next, forward ? 0 : neighbour->length()};
}

std::optional<QRectF> AnswerDocument::caretRect(const AnswerPosition& edge) const {
    const auto [unit, blockY] = _unitAt(edge.part);
    if (!unit)
        return std::nullopt;
    return unit->caretRect(edge.offset, edge.point).translated(0, blockY);
}

// Goes through hitTest(), so a point beside or below the text picks the word at the nearest
// position found there.
AnswerSelection AnswerDocument::wordAt(QPointF point) const {
    const AnswerPosition at = hitTest(point).position;
    const LaidOutBlock::Unit* unit = _unitAt(at.part).unit;
    if (!unit)
        return {};
    const auto [from, to] = unit->wordAt(at.offset);
    return {{at.part, from}, {at.part, to}};
}

std::pair<LaidOutBlock::Unit*, qreal> AnswerDocument::_scrollingAt(QPointF point) const {
    for (const Block& block : _blocks) {
        if (!block.laidOut || point.y() < block.y || point.y() >= block.y + block.laidOut->height)
            continue;
        for (LaidOutBlock::Unit& unit : block.laidOut->units) {
            // Only units with a view width can scroll sideways. The method is const yet hands out
            // a unit that can be changed, since the layout is held through a shared pointer.
            if (unit.viewWidth > 0 && unit.bounds().contains(point - QPointF(0, block.y)))
                return {&unit, block.y};
        }
    }
    return {nullptr, 0};
}

bool AnswerDocument::scrollsAt(QPointF point) const {
    return _scrollingAt(point).first != nullptr;
}

bool AnswerDocument::scrollAt(QPointF point, qreal dx) {
    const auto [unit, top] = _scrollingAt(point);
    // False also covers a unit that did not move, so the caller can tell whether the scroll had an
    // effect.
    if (!unit || !unit->scrollBy(dx))
        return false;
    // The mark is set to the top of the block, not of the unit, so a little more than the moved
    // part is repainted.
    _changedTop = std::min(_changedTop, top);
    return true;
}

std::vector<QRectF> AnswerDocument::copyButtonRects() const {
    std::vector<QRectF> rects;
    for (const Block& block : _blocks) {
        if (!block.laidOut)
            continue;
        for (const auto& button : block.laidOut->copyButtons)
            rects.push_back(button.rect.translated(0, block.y));
    }
    return rects;
}

std::vector<QRectF> AnswerDocument::formulaBounds() const {
    std::vector<QRectF> rects;
    for (const Block& block : _blocks) {
        if (!block.laidOut)
            continue;
        for (const LaidOutBlock::Unit& unit : block.laidOut->units) {
            if (unit.type == LaidOutBlock::Unit::Type::Formula)
                rects.push_back(unit.bounds().translated(0, block.y));
            if (unit.type == LaidOutBlock::Unit::Type::Flow) {
                // Inline formula boxes are relative to their text, so they need the unit's origin
                // as well as the block's y.
                for (const QRectF& rect : unit.flow->formulaRects())
                    rects.push_back(rect.translated(unit.origin).translated(0, block.y));
            }
        }
    }
    return rects;
}

AnswerNode AnswerDocument::tree() const {
    AnswerNode document = AnswerNode::make(AnswerNode::Kind::Document);
    // The tree is built from copies of the nodes and needs no layout.
    for (const Block& block : _blocks)
        document.children.push_back(block.node);
    return document;
}

void AnswerDocument::_onHighlighted(quint64 key) {
    bool changed = false;
    for (Block& block : _blocks) {
        if (!block.laidOut)
            continue;
        for (LaidOutBlock::Unit& unit : block.laidOut->units) {
            // The search goes on after a match, since the same key may stand in several units.
            if (unit.highlightKey != key)
                continue;
            // The service may have no spans for this code; the unit then keeps the ones it has.
            if (auto spans = HighlightService::instance().lookup(unit.language, unit.code->text()))
                unit.code->setSpans(*spans, _style.darkCode);
            // Clearing the key marks the unit as no longer waiting for this result.
            unit.highlightKey = 0;
            changed = true;
        }
    }
    // One signal serves all updated units. Their places are unchanged, so no new layout is asked
    // for.
    if (changed)
        emit repaintNeeded();
}

} // namespace kavex::rendering
