// SPDX-License-Identifier: MIT
#include "rendering/layout/InlineFlow.h"

#include "rendering/layout/TextWidths.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <limits>

namespace kavex::rendering {

// Collects styled text, code, formulas and breaks into one string and lays them out in lines. The
// add methods append items; layout() has measure() cut them into pieces, alternates breakLine()
// and placeLine() to turn these into fragments, and ends with collectRuns(), which shapes the text
// to draw. Painting, hit testing, carets and selections read the fragments, so they need a
// layout() after the last item was added. Positions are offsets into the joined string, where a
// formula takes up as many characters as its source.
void InlineFlow::append(Item item) {
    item.start = int(_text.size());
    _text += item.text;
    _items.push_back(std::move(item));
}

void InlineFlow::addText(const QString& text, const TextStyle& style) {
    if (text.isEmpty())
        return;
    // Neighbouring text in one style joins the last item, so a word handed over in two parts is
    // measured and shaped as one. The joined string has to grow with the item, or the offsets of
    // later items would no longer match their text.
    if (!_items.empty() && _items.back().type == Type::Text &&
        _items.back().style.font == style.font && _items.back().style.colour == style.colour &&
        _items.back().style.link == style.link && _items.back().style.strike == style.strike) {
        _items.back().text += text;
        _text += text;
        return;
    }
    Item item;
    item.text = text;
    item.style = style;
    append(std::move(item));
}

void InlineFlow::addCode(const QString& code, const CodeStyle& style) {
    if (code.isEmpty())
        return;
    Item item;
    item.type = Type::Code;
    item.text = code;
    item.code = style;
    append(std::move(item));
}

void InlineFlow::addFormula(const tex::Formula& formula, const QString& source) {
    Item item;
    item.type = Type::Formula;
    // The source stands for the formula in the joined string: copying gives it back, and positions
    // move on by its length.
    item.text = source;
    item.formula = formula;
    append(std::move(item));
}

void InlineFlow::addBreak() {
    Item item;
    item.type = Type::Break;
    item.text = QStringLiteral("\n");
    append(std::move(item));
}

// Measures part of an item in its own font, without the code padding, which callers add. Offsets
// count in the whole text.
qreal InlineFlow::textWidth(const Item& item, int from, int to) const {
    const QFont& font = item.type == Type::Code ? item.code.font : item.style.font;
    return QFontMetricsF(font).horizontalAdvance(
        QStringView(_text).mid(from, to - from).toString());
}

// Cuts the items into unbreakable pieces: words with their trailing blanks, code runs and
// formulas; a piece wider than the line is cut further, character by character.
void InlineFlow::measure(std::vector<Measured>& pieces, qreal width) const {
    for (int index = 0; index < int(_items.size()); ++index) {
        const Item& item = _items[size_t(index)];
        const int end = item.start + int(item.text.size());
        if (item.type == Type::Break) {
            // No size of its own: a line with nothing but a break gets its height from the minimum
            // line height in placeLine().
            pieces.push_back({index, item.start, end, 0, 0, 0, 0, true});
            continue;
        }
        if (item.type == Type::Formula) {
            // Lines may break after the formula's relations and operators; the glue after a
            // break hangs at the line's end.
            qreal start = 0;
            // Each piece carries the text range of the whole formula and its own start as an
            // offset. A formula 100 wide with a break from 40 to 44 gives a piece of 44 with 4
            // trailing, then one of 56 at offset 44.
            for (const auto& [breakEnd, resume] : item.formula.lineBreaks()) {
                pieces.push_back({index, item.start, end, resume - start, resume - breakEnd,
                                  item.formula.ascent(), item.formula.descent(), true, start});
                start = resume;
            }
            pieces.push_back({index, item.start, end, item.formula.width() - start, 0,
                              item.formula.ascent(), item.formula.descent(), false, start});
            continue;
        }
        const QFont& font = item.type == Type::Code ? item.code.font : item.style.font;
        TextWidths& widths = TextWidths::of(font);
        const QFontMetricsF& metrics = widths.metrics();
        const qreal pad = item.type == Type::Code ? item.code.padding : 0;
        const qreal ascent = metrics.ascent() + pad;
        const qreal descent = metrics.descent() + pad;
        int from = item.start;
        while (from < end) {
            int to = from;
            if (item.type == Type::Code) {
                to = end; // one box, cut only when wider than the line
            } else {
                // In "one two" this yields "one " and "two"; an item that starts with a blank
                // first gives a piece of blanks alone, all of its width trailing.
                while (to < end && !_text[to].isSpace())
                    ++to;
                while (to < end && _text[to].isSpace())
                    ++to;
            }
            int wordEnd = to;
            while (wordEnd > from && _text[wordEnd - 1].isSpace())
                --wordEnd;
            qreal w = widths.advance(QStringView(_text).mid(from, to - from));
            qreal trailing = 0;
            if (wordEnd < to)
                trailing = w - widths.advance(QStringView(_text).mid(from, wordEnd - from));
            // Only the word counts, not the blanks after it; a single character is not cut,
            // however narrow the line.
            if (w - trailing > width && wordEnd - from > 1) {
                // Too wide for any line: as many characters as fit, at least one.
                int fit = from + 1;
                qreal fitWidth = metrics.horizontalAdvance(_text[from]);
                while (fit < wordEnd) {
                    const qreal next = fitWidth + metrics.horizontalAdvance(_text[fit]);
                    if (next > width)
                        break;
                    fitWidth = next;
                    ++fit;
                }
                if (fit < wordEnd) {
                    to = fit;
                    w = fitWidth;
                    trailing = 0;
                }
            }
            // Each part of a cut code run gets padding on both sides, since it is painted as a box
            // of its own. The last field tells that a line may break after the piece.
            pieces.push_back(
                {index, from, to, w + 2 * pad, trailing, ascent, descent, _text[to - 1].isSpace()});
            from = to;
        }
    }
}

void InlineFlow::layout(qreal width, qreal minLineHeight) {
    _fragments.clear();
    _usedWidth = 0;
    _naturalWidth = 0;
    std::vector<Measured> pieces;
    pieces.reserve(_items.size() * 4);
    measure(pieces, std::max<qreal>(width, 1));

    qreal y = 0;
    size_t i = 0;
    qreal natural = 0;
    while (i < pieces.size()) {
        const Line line = breakLine(pieces, i, width);
        const PlacedLine placed = placeLine(pieces, i, line.end, y, width, minLineHeight);
        if (i == 0) {
            _firstBaseline = placed.baseline;
        }
        // Adds up the lines between hard breaks to the width they would take unwrapped: lines of
        // 90, 80 and 30 give 200.
        natural += line.width;
        if (line.end == pieces.size() ||
            _items[size_t(pieces[line.end - 1].item)].type == Type::Break) {
            _naturalWidth = std::max(_naturalWidth, natural);
            natural = 0;
        }
        // Blanks hanging past the line's end do not count as used.
        _usedWidth = std::max(_usedWidth, std::min(placed.right, width));
        y = placed.bottom;
        i = line.end;
    }
    _naturalWidth = std::max(_naturalWidth, natural);
    _height = y;
    collectRuns();
}

// Returns the index after the line's last piece and the width up to there, trailing blanks
// included. The first piece is taken whatever its width, so the loop in layout() always moves on.
InlineFlow::Line InlineFlow::breakLine(const std::vector<Measured>& pieces, size_t begin,
                                       qreal width) const {
    // Pieces up to the width, breaking only after blanks.
    size_t lineEnd = begin;
    qreal lineWidth = 0;
    size_t lastBreak = begin;
    qreal widthAtBreak = 0;
    while (lineEnd < pieces.size()) {
        const Measured& piece = pieces[lineEnd];
        if (_items[size_t(piece.item)].type == Type::Break) {
            ++lineEnd;
            break;
        }
        // Blanks at a line's end hang past it: a word that fits stays on the line.
        if (lineWidth + piece.width - piece.trailing > width && lineEnd > begin) {
            // With a width of 100, "foo " at 60 and then a word in two styles at 30 and 20, the
            // second half would reach 110; the line goes back to the end of "foo " and the word
            // moves down whole. Without such a place, as inside a cut word, the line ends right
            // here.
            if (lastBreak > begin) {
                lineEnd = lastBreak;
                lineWidth = widthAtBreak;
            }
            break;
        }
        lineWidth += piece.width;
        ++lineEnd;
        // A line may end after a blank, after the last piece, and on either side of code or a
        // formula, but not between two text pieces joined without a blank.
        if (piece.space || lineEnd == pieces.size() ||
            _items[size_t(pieces[lineEnd].item)].type != Type::Text ||
            _items[size_t(piece.item)].type != Type::Text) {
            lastBreak = lineEnd;
            widthAtBreak = lineWidth;
        }
    }
    return {lineEnd, lineWidth};
}

// Turns the pieces of one line into fragments, appended in reading order. They share the largest
// ascent and descent, so text, code and formulas sit on one baseline.
InlineFlow::PlacedLine InlineFlow::placeLine(const std::vector<Measured>& pieces, size_t begin,
                                             size_t end, qreal top, qreal width,
                                             qreal minLineHeight) {
    qreal ascent = 0;
    qreal descent = 0;
    for (size_t k = begin; k < end; ++k) {
        ascent = std::max(ascent, pieces[k].ascent);
        descent = std::max(descent, pieces[k].descent);
    }
    // Text lines keep the style's line height, leading shared above and below.
    const qreal extra = std::max<qreal>(0, minLineHeight - ascent - descent);
    // An ascent of 12 and a descent of 4 with a minimum of 20 leave 4 extra, giving 14 and 6. A
    // line taller than the minimum has no extra and keeps its size.
    ascent += extra / 2;
    descent += extra / 2;
    const qreal baseline = top + ascent;
    qreal x = 0;
    for (size_t k = begin; k < end; ++k) {
        const Measured& piece = pieces[k];
        Fragment fragment;
        fragment.item = piece.item;
        fragment.from = piece.from;
        fragment.to = piece.to;
        fragment.baseline = baseline;
        // The rect spans the full line height, not the piece's own, so hit tests can tell lines
        // apart by top and bottom alone.
        fragment.rect = QRectF(x, top, piece.width, ascent + descent);
        const Item& item = _items[size_t(piece.item)];
        // A formula piece wider than the line is shrunk to it: 400 on a line of 200 gets a scale
        // of 0.5. Its rect narrows with it, while the line keeps the unscaled height.
        if (item.type == Type::Formula && piece.width > width && piece.width > 0)
            fragment.scale = width / piece.width;
        fragment.offset = piece.offset;
        fragment.piece = item.type == Type::Formula && !item.formula.lineBreaks().empty();
        fragment.rect.setWidth(piece.width * fragment.scale);
        x += fragment.rect.width();
        _fragments.push_back(fragment);
    }
    return {baseline, top + ascent + descent, x};
}

// Neighbouring fragments of one text item on one line are drawn as one run; code is drawn
// after its padding.
void InlineFlow::collectRuns() {
    _runs.clear();
    size_t k = 0;
    while (k < _fragments.size()) {
        const Fragment& first = _fragments[k];
        const Item& item = _items[size_t(first.item)];
        if (item.type != Type::Text && item.type != Type::Code) {
            ++k;
            continue;
        }
        size_t end = k + 1;
        // Equal baselines mean the same line, and each range must start where the last one ended.
        // Code is not joined, as each part has its own box.
        while (item.type == Type::Text && end < _fragments.size() &&
               _fragments[end].item == first.item && _fragments[end].baseline == first.baseline &&
               _fragments[end].from == _fragments[end - 1].to)
            ++end;
        QFont font = item.type == Type::Code ? item.code.font : item.style.font;
        if (item.type == Type::Text) {
            // Strike-out and underline go only into the font that draws; measuring uses the item's
            // font as given.
            font.setStrikeOut(item.style.strike);
            font.setUnderline(!item.style.link.isEmpty());
        }
        const qreal pad = item.type == Type::Code ? item.code.padding : 0;
        const int to = _fragments[end - 1].to;
        _runs.push_back({k, QPointF(first.rect.left() + pad, first.baseline),
                         ShapedText(_text.mid(first.from, to - first.from), font)});
        k = end;
    }
}

qreal InlineFlow::longestWord() const {
    std::vector<Measured> pieces;
    // A width meant to be beyond any word, so that measure() does not cut at the real line width.
    measure(pieces, 1e9);
    qreal longest = 0;
    qreal run = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        // Pieces joined without a blank (a word in two styles) break only together.
        run += pieces[k].width - pieces[k].trailing;
        // For a word made of "un" at 14 and "do" at 16 with a blank after it, the run grows to 30,
        // which is the width that has to fit. The places that count as breaks are those of
        // breakLine().
        const bool breaks = pieces[k].space || k + 1 == pieces.size() ||
                            _items[size_t(pieces[k].item)].type != Type::Text ||
                            _items[size_t(pieces[k + 1].item)].type != Type::Text;
        longest = std::max(longest, run);
        run = breaks ? 0 : run + pieces[k].trailing;
    }
    return longest;
}

qreal InlineFlow::naturalWidth() const {
    return _naturalWidth;
}

void InlineFlow::paint(QPainter& painter, QPointF origin, const UnitRange& selected,
                       const QColor& selection, const QRectF& clip) const {
    // What reaches a little past its line (descenders, underlines, antialiased edges) is
    // painted when its line is near the clip.
    constexpr qreal kSlack = 4;
    const int selectionFrom = selected.from;
    const int selectionTo = selected.to;
    size_t run = 0;
    for (size_t k = 0; k < _fragments.size(); ++k) {
        const Fragment& fragment = _fragments[k];
        const Item& item = _items[size_t(fragment.item)];
        const QRectF rect = fragment.rect.translated(origin);
        if (!clip.isNull() &&
            (rect.bottom() + kSlack < clip.top() || rect.top() - kSlack > clip.bottom())) {
            // A run left out by the clip must still be passed, or the index would wait at it and
            // no later run would be drawn. Its other fragments share the line's top and bottom, so
            // they are left out too.
            if (run < _runs.size() && _runs[run].firstFragment == k)
                ++run;
            continue;
        }
        if (item.type == Type::Break)
            continue;
        if (item.type == Type::Formula) {
            painter.save();
            // The whole formula is painted for each piece, so the clip shows only this piece's
            // part. It reaches one rect height above and below, leaving room for ink that goes
            // past the line.
            if (fragment.piece)
                painter.setClipRect(rect.adjusted(0, -rect.height(), 0, rect.height()),
                                    Qt::IntersectClip);
            // Moves the formula left by the piece's offset: for a part that starts at 44, the
            // formula's x of 44 lands on the rect's left edge.
            painter.translate(rect.left() - fragment.offset * fragment.scale,
                              origin.y() + fragment.baseline);
            painter.scale(fragment.scale, fragment.scale);
            item.formula.paint(painter, QPointF(0, 0));
            painter.restore();
            _formulaSelection(item, rect.size(), selected, selection)
                .paintHighlight(painter, rect.topLeft());
            continue;
        }
        const bool inRange = selectionFrom < fragment.to && selectionTo > fragment.from;
        if (item.type == Type::Code) {
            const QFontMetricsF& metrics = TextWidths::of(item.code.font).metrics();
            // The box follows the font's height and the padding, not the line's height, and is
            // drawn before the text so as not to cover it.
            const QRectF box(rect.left(),
                             origin.y() + fragment.baseline - metrics.ascent() - item.code.padding,
                             rect.width(), metrics.height() + 2 * item.code.padding);
            painter.setPen(Qt::NoPen);
            painter.setBrush(item.code.box);
            painter.drawRoundedRect(box, item.code.radius, item.code.radius);
        }
        // The run's text is drawn at its first fragment and covers the following ones, which then
        // add only their share of the selection.
        if (run < _runs.size() && _runs[run].firstFragment == k) {
            painter.setPen(item.type == Type::Code ? item.code.colour : item.style.colour);
            _runs[run].text.draw(painter, origin + _runs[run].baseline);
            ++run;
        }
        if (inRange) {
            const int from = std::max(selectionFrom, fragment.from);
            const int to = std::min(selectionTo, fragment.to);
            const qreal left = textWidth(item, fragment.from, from);
            const qreal w = textWidth(item, from, to);
            const qreal pad = item.type == Type::Code ? item.code.padding : 0;
            painter.fillRect(QRectF(rect.left() + pad + left, rect.top(), w, rect.height()),
                             selection);
        }
    }
}

std::vector<QRectF> InlineFlow::rangeRects(int from, int to) const {
    std::vector<QRectF> rects;
    for (const Fragment& fragment : _fragments) {
        if (from >= fragment.to || to <= fragment.from)
            continue;
        const Item& item = _items[size_t(fragment.item)];
        if (item.type == Type::Break)
            continue;
        if (item.type == Type::Formula) {
            rects.push_back(fragment.rect);
            continue;
        }
        const int start = std::max(from, fragment.from);
        const int end = std::min(to, fragment.to);
        const qreal pad = item.type == Type::Code ? item.code.padding : 0;
        rects.emplace_back(fragment.rect.left() + pad + textWidth(item, fragment.from, start),
                           fragment.rect.top(), textWidth(item, start, end),
                           fragment.rect.height());
    }
    return rects;
}

QString InlineFlow::linkAt(QPointF local) const {
    for (const Fragment& fragment : _fragments) {
        if (!fragment.rect.contains(local))
            continue;
        const Item& item = _items[size_t(fragment.item)];
        // This undoes the placement done in paint(): at a scale of 0.5 and an offset of 0, a point
        // 30 to the right of the rect's left edge lies at x 60 in the formula.
        if (item.type == Type::Formula) {
            // A \href inside the formula, in the formula's own coordinates.
            const QPointF at((local.x() - fragment.rect.left()) / fragment.scale + fragment.offset,
                             (local.y() - fragment.baseline) / fragment.scale);
            for (const tex::FormulaLink& link : item.formula.links()) {
                if (link.rect.contains(at))
                    return link.target;
            }
        }
        return item.style.link;
    }
    return {};
}

int InlineFlow::positionAt(QPointF local) const {
    if (_fragments.empty() || local.y() < 0)
        return 0;
    if (local.y() >= _height)
        return int(_text.size());
    // Finds the first fragment on the point's line that reaches past it; a point left of the line
    // thus gets the line's first fragment and its start.
    for (const Fragment& fragment : _fragments) {
        if (local.y() < fragment.rect.top() || local.y() >= fragment.rect.bottom())
            continue;
        if (local.x() >= fragment.rect.right())
            continue;
        const Item& item = _items[size_t(fragment.item)];
        if (item.type != Type::Text && item.type != Type::Code)
            return local.x() < fragment.rect.center().x() ? fragment.from : fragment.to;
        const qreal pad = item.type == Type::Code ? item.code.padding : 0;
        // The boundary lies at each character's middle: one from 20 to 28 gives k for x 23 and k +
        // 1 for x 25. Widths are measured from the fragment's start, so kerning is counted in.
        for (int k = fragment.from; k < fragment.to; ++k) {
            const qreal right = fragment.rect.left() + pad + textWidth(item, fragment.from, k + 1);
            const qreal left = fragment.rect.left() + pad + textWidth(item, fragment.from, k);
            if (local.x() < (left + right) / 2)
                return k;
        }
        return fragment.to;
    }
    // Right of a line's end: the end of that line.
    int best = 0;
    for (const Fragment& fragment : _fragments) {
        if (local.y() >= fragment.rect.top() && local.y() < fragment.rect.bottom())
            best = std::max(best, fragment.to);
    }
    return best;
}

QRectF InlineFlow::caretRect(int offset) const {
    // The fragment holding the offset, or the one it ends; a formula's middle is its end.
    for (const Fragment& fragment : _fragments) {
        // Both ends count and the first match wins: at an offset where one line ends and the next
        // begins, the caret stays at the end of the upper line.
        if (offset < fragment.from || offset > fragment.to)
            continue;
        const Item& item = _items[size_t(fragment.item)];
        qreal x = fragment.rect.right();
        if (item.type == Type::Text || item.type == Type::Code) {
            const qreal pad = item.type == Type::Code ? item.code.padding : 0;
            x = fragment.rect.left() + pad + textWidth(item, fragment.from, offset);
        } else if (offset == fragment.from) {
            x = fragment.rect.left();
        }
        return QRectF(x, fragment.rect.top(), 1, fragment.rect.height());
    }
    const qreal bottom = _fragments.empty() ? 0 : _fragments.back().rect.bottom();
    return QRectF(_usedWidth, std::max<qreal>(0, bottom - 1), 1, 1);
}

// Gives one edge of a selection. Inside a formula this is the formula's start with the point
// relative to the fragment, which _formulaSelection() reads back; elsewhere it is a plain offset.
std::pair<int, std::optional<QPointF>> InlineFlow::edgeAt(QPointF local) const {
    for (const Fragment& fragment : _fragments) {
        if (_items[size_t(fragment.item)].type == Type::Formula && fragment.rect.contains(local))
            return {fragment.from, local - fragment.rect.topLeft()};
    }
    return {positionAt(local), std::nullopt};
}

// Turns a range of offsets into two points on the formula; paint() and textBetween() both use it,
// so highlight and copied text follow one rule. For a formula that starts at 10, a range from 3 to
// 20 runs from corner to corner, one from 10 to 10 with two points lies between these, and one
// from 3 to 10 without an end point collapses at the origin.
LatexRenderSelectableAdapter InlineFlow::_formulaSelection(const Item& item, QSizeF size,
                                                           const UnitRange& range,
                                                           const QColor& colour) const {
    // An edge before the formula lies at its origin, one after it at its far corner, and one
    // at its start with a point inside it.
    const int start = item.start;
    const QPointF before(0, 0);
    const QPointF after(size.width(), size.height());
    const QPointF from = range.from < start    ? before
                         : range.from == start ? range.fromPoint.value_or(before)
                                               : after;
    const QPointF to = range.to > start    ? after
                       : range.to == start ? range.toPoint.value_or(before)
                                           : before;
    return LatexRenderSelectableAdapter::between(size, item.text, colour, from, to);
}

// With a formula from 10 to 18, an offset of 14 becomes 18 forward and 10 backward; 10 and 18
// themselves stay as they are.
int InlineFlow::outsideFormula(int offset, bool forward) const {
    for (const Item& item : _items) {
        const int end = item.start + int(item.text.size());
        if (item.type == Type::Formula && offset > item.start && offset < end)
            return forward ? end : item.start;
    }
    return offset;
}

QString InlineFlow::textBetween(const UnitRange& range) const {
    const int from = range.from;
    const int to = range.to;
    QString out;
    for (size_t i = 0; i < _items.size(); ++i) {
        const Item& item = _items[i];
        const int end = item.start + int(item.text.size());
        if (item.type == Type::Formula) {
            const auto fragment = std::find_if(_fragments.begin(), _fragments.end(),
                                               [&](const Fragment& f) { return f.item == int(i); });
            // A size of 1 by 1 serves when the item has no fragment yet, so that the two corners
            // still differ.
            const QSizeF size = fragment == _fragments.end() ? QSizeF(1, 1) : fragment->rect.size();
            if (_formulaSelection(item, size, range, {}).getSelectedContent())
                out += item.text;
            continue;
        }
        if (end <= from || item.start >= to)
            continue;
        // An item of 5 characters at 10 and a range from 12 to 20 give mid(2, 3).
        out += QStringView(item.text).mid(std::max(0, from - item.start),
                                          std::min(end, to) - std::max(from, item.start));
    }
    return out;
}

// One rect per fragment: a formula broken over two lines gives two.
std::vector<QRectF> InlineFlow::formulaRects() const {
    std::vector<QRectF> rects;
    for (const Fragment& fragment : _fragments) {
        if (_items[size_t(fragment.item)].type == Type::Formula)
            rects.push_back(fragment.rect);
    }
    return rects;
}

bool InlineFlow::_paintsAlike(const Fragment& mine, const InlineFlow& other,
                              const Fragment& theirs) const {
    if (mine.from != theirs.from || mine.to != theirs.to || mine.rect != theirs.rect ||
        mine.baseline != theirs.baseline || mine.scale != theirs.scale ||
        mine.offset != theirs.offset || mine.piece != theirs.piece)
        return false;
    const Item& a = _items[size_t(mine.item)];
    const Item& b = other._items[size_t(theirs.item)];
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case Type::Break:
        return true;
    case Type::Formula:
        // Of one source in one style: the same formula.
        return a.text == b.text;
    case Type::Code:
        if (a.code.font != b.code.font || a.code.colour != b.code.colour ||
            a.code.box != b.code.box || a.code.radius != b.code.radius ||
            a.code.padding != b.code.padding)
            return false;
        break;
    case Type::Text:
        if (a.style.font != b.style.font || a.style.colour != b.style.colour ||
            a.style.link != b.style.link || a.style.strike != b.style.strike)
            return false;
        break;
    }
    // Only this fragment's characters are compared, so an item that has grown further on still
    // matches in its earlier fragments.
    return QStringView(_text).mid(mine.from, mine.to - mine.from) ==
           QStringView(other._text).mid(theirs.from, theirs.to - theirs.from);
}

// Walks both flows in step up to the first unlike pair. Both need a layout first, as only
// fragments are compared.
qreal InlineFlow::firstDifference(const InlineFlow& other) const {
    const size_t common = std::min(_fragments.size(), other._fragments.size());
    size_t k = 0;
    while (k < common && _paintsAlike(_fragments[k], other, other._fragments[k]))
        ++k;
    // A run of text is drawn at once from its first fragment on a line: a line differs
    // from its top when any fragment on it does.
    if (k < common)
        return std::min(_fragments[k].rect.top(), other._fragments[k].rect.top());
    // One flow is the beginning of the other: the difference starts where the longer one goes on.
    if (k < _fragments.size())
        return _fragments[k].rect.top();
    if (k < other._fragments.size())
        return other._fragments[k].rect.top();
    return std::numeric_limits<qreal>::infinity();
}

} // namespace kavex::rendering
