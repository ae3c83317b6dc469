// SPDX-License-Identifier: MIT
#include "rendering/selection/LatexRenderSelectableAdapter.h"

#include <QPainter>

#include <algorithm>
#include <limits>

namespace kavex::rendering {

namespace {

// QPointF's own comparison is fuzzy by difference, which is never true for the infinite point.
bool samePoint(QPointF a, QPointF b) {
    // Infinity equals itself, whereas infinity minus infinity is not a number.
    return a.x() == b.x() && a.y() == b.y();
}

} // namespace

// Starts with neither edge set, so nothing is selected until events have placed both.
LatexRenderSelectableAdapter::LatexRenderSelectableAdapter(QSizeF size, QString selectionText,
                                                           QColor selectionColor)
    : _size(size)
    , _selectionText(std::move(selectionText))
    , _selectionColor(selectionColor) {}

// The origin is still (0, 0), so the local points can be sent as event positions. After the first
// event only one edge is set and the geometry stays empty; the second one completes it.
LatexRenderSelectableAdapter LatexRenderSelectableAdapter::between(QSizeF size,
                                                                   QString selectionText,
                                                                   QColor selectionColor,
                                                                   QPointF start, QPointF end) {
    LatexRenderSelectableAdapter adapter(size, std::move(selectionText), selectionColor);
    adapter.dispatchSelectionEvent(SelectionEvent::edge(false, start));
    adapter.dispatchSelectionEvent(SelectionEvent::edge(true, end));
    return adapter;
}

QPointF LatexRenderSelectableAdapter::infinitePoint() {
    constexpr qreal inf = std::numeric_limits<qreal>::infinity();
    return {inf, inf};
}

void LatexRenderSelectableAdapter::setSelectionColor(const QColor& colour) {
    if (colour == _selectionColor)
        return;
    _selectionColor = colour;
    // The request is optional, and calling an empty std::function would throw.
    if (_repaint)
        _repaint();
}

// Grows the bounds on all four sides: a 40 by 20 formula gives a 50 by 30 rectangle starting at
// (-5, -5).
QRectF LatexRenderSelectableAdapter::highlightRect() const {
    return bounds().adjusted(-kHighlightMargin, -kHighlightMargin, kHighlightMargin,
                             kHighlightMargin);
}

// Points inside, borders included, are kept; others snap to the corner before or after the formula
// in reading order. For 40 by 20, (-3, 10) goes to (0, 0), while (50, 10) and (-3, 25) go to (40,
// 20).
QPointF LatexRenderSelectableAdapter::_adjust(QPointF p) const {
    if (bounds().contains(p))
        return p;
    const bool before = p.y() <= 0 || (p.y() <= _size.height() && p.x() <= 0);
    return before ? QPointF(0, 0) : QPointF(_size.width(), _size.height());
}

// Needs the point before _adjust, which would already have pulled it into the bounds and hidden
// which side it was on.
SelectionResult LatexRenderSelectableAdapter::_edgeResult(QPointF p) const {
    if (bounds().contains(p))
        return SelectionResult::end;
    if (p.y() < 0)
        return SelectionResult::previous;
    if (p.y() > _size.height())
        return SelectionResult::next;
    // The point is level with the formula here, so its side decides.
    return p.x() >= _size.width() ? SelectionResult::next : SelectionResult::previous;
}

// The chosen edge must be set, which the callers ensure by seeding both. An edge already at its
// target cannot move further inside the formula, so the result points to the neighbour in the
// direction of travel.
SelectionResult LatexRenderSelectableAdapter::_move(bool isEnd, bool forward, QPointF to) {
    std::optional<QPointF>& edge = isEnd ? _end : _start;
    const SelectionResult result =
        samePoint(*edge, to) ? (forward ? SelectionResult::next : SelectionResult::previous)
                             : SelectionResult::end;
    edge = to;
    return result;
}

// Edges are changed first and the geometry is derived from them once at the end, whatever the
// event. Clearing and selecting whole return none.
SelectionResult LatexRenderSelectableAdapter::dispatchSelectionEvent(const SelectionEvent& event) {
    using Type = SelectionEvent::Type;
    using Direction = SelectionEvent::Direction;
    SelectionResult result = SelectionResult::none;
    switch (event.type) {
    case Type::startEdgeUpdate:
    case Type::endEdgeUpdate: {
        // Edges are stored relative to the formula's top-left corner, so the origin must be set
        // before positions arrive.
        const QPointF local = event.globalPosition - _origin;
        (event.type == Type::endEdgeUpdate ? _end : _start) = _adjust(local);
        result = _edgeResult(local);
        break;
    }
    case Type::clear:
        _start.reset();
        _end.reset();
        break;
    // The formula has no smaller parts, so a word or a paragraph is the whole of it.
    case Type::selectAll:
    case Type::selectWord:
    case Type::selectParagraph:
        _start = QPointF(0, 0);
        _end = infinitePoint();
        break;
    case Type::granularlyExtend:
        // Without a complete selection both edges start on the side the move comes from. Going
        // forward they sit at the origin, and moving the end to the infinite point then selects
        // the formula.
        if (!_start || !_end)
            _start = _end = event.forward ? QPointF(0, 0) : infinitePoint();
        result = _move(event.isEnd, event.forward, event.forward ? infinitePoint() : QPointF(0, 0));
        break;
    case Type::directionallyExtend: {
        const qreal x = event.dx - _origin.x();
        const bool forward =
            event.direction == Direction::nextLine || event.direction == Direction::forward;
        if (!_start || !_end)
            _start = _end = forward ? QPointF(0, 0) : infinitePoint();
        QPointF to;
        // For a width of 40, moving forward with x = 50 passes the formula, while x = 10 stays
        // before it. If the edges were just seeded at the origin, the latter changes nothing and
        // _move returns next.
        if (forward)
            to = event.direction == Direction::nextLine || x > _size.width() ? infinitePoint()
                                                                             : QPointF(0, 0);
        else
            to = event.direction == Direction::previousLine || x < 0 ? QPointF(0, 0)
                                                                     : infinitePoint();
        result = _move(event.isEnd, forward, to);
        break;
    }
    }
    _updateGeometry();
    return result;
}

// Derives the geometry from the two edges and tells listeners only when it differs from the last
// one.
void LatexRenderSelectableAdapter::_updateGeometry() {
    SelectionGeometry geometry;
    if (_start && _end) {
        // The spanned rectangle clipped to the bounds, computed by hand: the infinite point
        // would upset QRectF's arithmetic.
        const qreal left = std::max<qreal>(std::min(_start->x(), _end->x()), 0);
        // With edges (0, 0) and infinity on a 40 by 20 formula, left is 0 and right is 40. With
        // both at infinity, left exceeds right and nothing is selected.
        const qreal right = std::min<qreal>(std::max(_start->x(), _end->x()), _size.width());
        const qreal top = std::max<qreal>(std::min(_start->y(), _end->y()), 0);
        const qreal bottom = std::min<qreal>(std::max(_start->y(), _end->y()), _size.height());
        // Both extents must be positive: edges at (5, 10) and (30, 10) lie level and select
        // nothing.
        if (right - left > 0 && bottom - top > 0) {
            const QRectF h = highlightRect();
            const SelectionGeometry::Point first{h.bottomLeft(), h.height(),
                                                 SelectionGeometry::Handle::left};
            const SelectionGeometry::Point second{h.bottomRight(), h.height(),
                                                  SelectionGeometry::Handle::right};
            const bool reversed =
                _start->y() > _end->y() || (_start->y() == _end->y() && _start->x() > _end->x());
            geometry.status = SelectionGeometry::Status::uncollapsed;
            // When the start edge lies below the end edge, the two handles swap sides.
            geometry.startSelectionPoint = reversed ? second : first;
            geometry.endSelectionPoint = reversed ? first : second;
            geometry.selectionRects = {h};
        }
    }
    // The geometry holds the whole highlight and not the edges, so a drag that keeps the formula
    // selected in the same direction notifies no one.
    if (geometry == _geometry)
        return;
    // Stored before the calls, so listeners that read value() see the new state.
    _geometry = std::move(geometry);
    // Listeners may remove themselves while being told.
    const auto listeners = _listeners;
    // Runs over the copy, so a listener removed by an earlier one is still called in this round.
    for (const auto& [id, listener] : listeners)
        listener();
    if (_repaint)
        _repaint();
}

// Any selection yields the full source. Having no value means nothing is selected, which differs
// from a selected formula with an empty source.
std::optional<QString> LatexRenderSelectableAdapter::getSelectedContent() const {
    if (_geometry.status == SelectionGeometry::Status::none)
        return std::nullopt;
    return _selectionText;
}

// Ids count up and are not reused after a removal, so an old id cannot remove a newer listener.
// The map calls listeners in the order they were added.
int LatexRenderSelectableAdapter::addListener(std::function<void()> listener) {
    _listeners.emplace(_nextListener, std::move(listener));
    return _nextListener++;
}

// An unknown id is ignored.
void LatexRenderSelectableAdapter::removeListener(int id) {
    _listeners.erase(id);
}

// The fill reaches kHighlightMargin beyond the formula, so a repaint must cover that border too.
// It is drawn on top, so an opaque colour would hide the formula.
void LatexRenderSelectableAdapter::paintHighlight(QPainter& painter, QPointF offset) const {
    if (_geometry.status == SelectionGeometry::Status::none)
        return;
    painter.fillRect(highlightRect().translated(offset), _selectionColor);
}

} // namespace kavex::rendering
