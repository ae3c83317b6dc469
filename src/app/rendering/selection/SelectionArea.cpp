// SPDX-License-Identifier: MIT
#include "rendering/selection/SelectionArea.h"

#include <QStringList>

#include <algorithm>

namespace kavex::rendering {

// Tracks a text selection as two edges, an anchor and a focus, each a unit plus a position inside
// it. Drag points become edges through _edgeAt, while keyboard moves ask the focus unit first and
// step to its neighbour when that unit has no further position. These paths end in _set, which
// alone writes the edges and emits selectionChanged. Readers go through _ordered, which sorts the
// edges by unit index, so a selection made upwards reads like one made downwards. The units are
// raw pointers that are not deleted here, so they must stay alive while they are listed.
SelectionArea::SelectionArea(QObject* parent)
    : QObject(parent) {}

void SelectionArea::setUnits(std::vector<const Selectable*> units) {
    _units = std::move(units);
    // The map describes the old list. Emptying it makes the next _indexOf rebuild it, which the
    // check below depends on.
    _indices.clear();
    // Edge units are looked up by address alone, so a unit that has left the list is not
    // dereferenced. One missing edge drops the whole selection; if both remain, no signal goes
    // out.
    const bool keep =
        _anchor && _focus && _indexOf(_anchor->unit) >= 0 && _indexOf(_focus->unit) >= 0;
    if (!keep && (_anchor || _focus)) {
        _set(std::nullopt, std::nullopt);
    }
}

// Gives -1 for a unit that is not listed. Were a unit listed twice, its later index would win,
// since insert replaces.
int SelectionArea::_indexOf(const Selectable* unit) const {
    if (_indices.isEmpty() && !_units.empty()) {
        _indices.reserve(qsizetype(_units.size()));
        for (size_t i = 0; i < _units.size(); ++i) {
            _indices.insert(_units[i], int(i));
        }
    }
    return _indices.value(unit, -1);
}

// Takes the first unit whose bottom lies below the point, so the units must be sorted top to
// bottom. With units at y 0 to 20 and 30 to 50, y 25 gives the start of the second and y 60 its
// end.
std::optional<SelectionArea::Edge> SelectionArea::_edgeAt(QPointF point) const {
    if (_units.empty()) {
        return std::nullopt;
    }
    for (const Selectable* unit : _units) {
        const QRectF bounds = unit->selectableBounds();
        if (point.y() < bounds.top()) {
            return Edge{unit, unit->selectionStart()};
        }
        if (point.y() < bounds.bottom()) {
            return Edge{unit, unit->positionAt(point - bounds.topLeft())};
        }
    }
    const Selectable* last = _units.back();
    return Edge{last, last->selectionEnd()};
}

void SelectionArea::begin(QPointF point) {
    const auto edge = _edgeAt(point);
    _set(edge, edge);
}

// Without an anchor an extension turns into a beginning, so a drag that started with no units can
// still take hold later.
void SelectionArea::extendTo(QPointF point) {
    if (!_anchor) {
        begin(point);
        return;
    }
    _set(_anchor, _edgeAt(point));
}

// Tests the full rectangle, unlike _edgeAt, so a point in a gap or beside a unit clears the
// selection instead of snapping to a unit.
void SelectionArea::selectWordAt(QPointF point) {
    for (const Selectable* unit : _units) {
        const QRectF bounds = unit->selectableBounds();
        if (bounds.contains(point)) {
            const SelectionRange word = unit->wordAt(point - bounds.topLeft());
            _set(Edge{unit, word.from}, Edge{unit, word.to});
            return;
        }
    }
    clear();
}

void SelectionArea::selectAll() {
    if (_units.empty()) {
        return;
    }
    _set(Edge{_units.front(), _units.front()->selectionStart()},
         Edge{_units.back(), _units.back()->selectionEnd()});
}

void SelectionArea::extend(SelectionEvent::Granularity granularity, bool forward) {
    if (!_anchor || !_focus || _units.empty()) {
        return;
    }
    if (granularity == SelectionEvent::Granularity::document) {
        const Selectable* unit = forward ? _units.back() : _units.front();
        _set(_anchor, Edge{unit, forward ? unit->selectionEnd() : unit->selectionStart()});
        return;
    }
    const int index = _indexOf(_focus->unit);
    if (index < 0) {
        return;
    }
    // An empty result means the unit has no further position that way, and only then does the
    // focus go on to the neighbour.
    if (auto position = _focus->unit->moved(_focus->position, granularity, forward)) {
        _set(_anchor, Edge{_focus->unit, *position});
        return;
    }
    // Into the neighbour: to its start going forward, to its end going back.
    const int next = index + (forward ? 1 : -1);
    if (next < 0 || next >= int(_units.size())) {
        return;
    }
    const Selectable* unit = _units[size_t(next)];
    _set(_anchor, Edge{unit, forward ? unit->selectionStart() : unit->selectionEnd()});
}

// Line moves are tested first because they need caret geometry and the remembered column, which
// extend does not use. True means the key was recognised, even when nothing moved.
bool SelectionArea::extendByKey(const QKeyEvent& event) {
    if (event.matches(QKeySequence::SelectNextLine) ||
        event.matches(QKeySequence::SelectPreviousLine)) {
        extendByLine(event.matches(QKeySequence::SelectNextLine));
        return true;
    }
    using Granularity = SelectionEvent::Granularity;
    static const struct {
        QKeySequence::StandardKey key;
        Granularity granularity;
        bool forward;
    } extensions[] = {
        {QKeySequence::SelectNextChar, Granularity::character, true},
        {QKeySequence::SelectPreviousChar, Granularity::character, false},
        {QKeySequence::SelectNextWord, Granularity::word, true},
        {QKeySequence::SelectPreviousWord, Granularity::word, false},
        {QKeySequence::SelectEndOfLine, Granularity::line, true},
        {QKeySequence::SelectStartOfLine, Granularity::line, false},
        {QKeySequence::SelectEndOfDocument, Granularity::document, true},
        {QKeySequence::SelectStartOfDocument, Granularity::document, false},
    };
    for (const auto& extension : extensions) {
        if (event.matches(extension.key)) {
            extend(extension.granularity, extension.forward);
            return true;
        }
    }
    return false;
}

void SelectionArea::extendByLine(bool down) {
    if (!_anchor || !_focus || _units.empty()) {
        return;
    }
    const int index = _indexOf(_focus->unit);
    const auto caret = index < 0 ? std::nullopt : _focus->unit->caretRect(_focus->position);
    if (!caret) {
        extend(SelectionEvent::Granularity::line, down);
        return;
    }
    const QRectF bounds = _focus->unit->selectableBounds();
    const QRectF at = caret->translated(bounds.topLeft());
    // The first vertical move takes the caret's centre; later ones reuse it, so crossing a short
    // line does not shift the column for good.
    const qreal column = _column.value_or(at.center().x());
    const qreal step = std::max<qreal>(at.height(), 1);
    // Aims half a caret height past the caret: one from 100 to 120 gives y 130 going down and 90
    // going up.
    qreal y = down ? at.bottom() + step / 2 : at.top() - step / 2;
    // Leaving the unit skips the gap before the neighbour (action rows, spacing): the edge
    // goes on to the neighbour's nearest line.
    const int next = index + (down ? 1 : -1);
    if (next >= 0 && next < int(_units.size()) &&
        (down ? y >= bounds.bottom() : y < bounds.top())) {
        const QRectF neighbour = _units[size_t(next)]->selectableBounds();
        y = down ? neighbour.top() + step / 2 : neighbour.bottom() - step / 2;
    }
    const auto edge = _edgeAt(QPointF(column, y));
    _set(_anchor, edge);
    // Must follow _set, which resets the column whenever an edge changes.
    _column = column;
}

void SelectionArea::clear() {
    _set(std::nullopt, std::nullopt);
}

// Equal edges return early, with no signal and the column kept. A real change drops the column, so
// a click or a sideways move starts a new vertical run.
void SelectionArea::_set(std::optional<Edge> anchor, std::optional<Edge> focus) {
    const auto same = [](const std::optional<Edge>& a, const std::optional<Edge>& b) {
        return a.has_value() == b.has_value() &&
               (!a || (a->unit == b->unit && a->position == b->position));
    };
    if (same(anchor, _anchor) && same(focus, _focus)) {
        return;
    }
    _anchor = anchor;
    _focus = focus;
    _column.reset();
    Q_EMIT selectionChanged();
}

std::optional<SelectionArea::Ordered> SelectionArea::_ordered() const {
    if (!_anchor || !_focus) {
        return std::nullopt;
    }
    const int a = _indexOf(_anchor->unit);
    const int f = _indexOf(_focus->unit);
    if (a < 0 || f < 0) {
        return std::nullopt;
    }
    if (a < f || (a == f && _anchor->position <= _focus->position)) {
        return Ordered{a, _anchor->position, f, _focus->position};
    }
    return Ordered{f, _focus->position, a, _anchor->position};
}

std::optional<std::pair<int, int>> SelectionArea::selectedUnits() const {
    const auto ordered = _ordered();
    if (!ordered) {
        return std::nullopt;
    }
    return std::pair(ordered->firstIndex, ordered->lastIndex);
}

bool SelectionArea::hasSelection() const {
    const auto ordered = _ordered();
    return ordered && (ordered->firstIndex != ordered->lastIndex ||
                       !SelectionRange{ordered->first, ordered->last}.isEmpty());
}

std::optional<SelectionRange> SelectionArea::rangeIn(const Selectable* unit) const {
    const auto ordered = _ordered();
    if (!ordered) {
        return std::nullopt;
    }
    const int index = _indexOf(unit);
    // An unlisted unit has index -1, which is below any firstIndex, so the method returns before
    // it dereferences the unit.
    if (index < ordered->firstIndex || index > ordered->lastIndex) {
        return std::nullopt;
    }
    SelectionRange range{unit->selectionStart(), unit->selectionEnd()};
    // Both cuts apply when the edges share a unit. With edges in units 1 and 3, unit 2 keeps its
    // whole range.
    if (index == ordered->firstIndex) {
        range.from = ordered->first;
    }
    if (index == ordered->lastIndex) {
        range.to = ordered->last;
    }
    if (range.isEmpty()) {
        return std::nullopt;
    }
    return range;
}

QString SelectionArea::selectedText() const {
    const auto ordered = _ordered();
    if (!ordered) {
        return {};
    }
    QStringList parts;
    for (int i = ordered->firstIndex; i <= ordered->lastIndex; ++i) {
        const auto range = rangeIn(_units[size_t(i)]);
        if (range) {
            const QString text = _units[size_t(i)]->selectedText(*range);
            if (!text.isEmpty()) {
                parts << text;
            }
        }
    }
    return parts.join(kUnitSeparator);
}

} // namespace kavex::rendering
