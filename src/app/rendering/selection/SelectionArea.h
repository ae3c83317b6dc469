// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/selection/Selectable.h"

#include <QHash>
#include <QKeyEvent>
#include <QObject>

#include <optional>
#include <vector>

namespace kavex::rendering {

// Owns the selection gesture over units laid out top to bottom in reading order: a drag
// from one unit into another, a word, or everything. Units report their geometry; the area
// keeps two edges (anchor and focus) and tells each unit which of its range is selected.
// Space between units belongs to the next unit's start, so action rows and gaps that are
// no unit are never selected.
class SelectionArea : public QObject {
    Q_OBJECT
public:
    // Between the texts of two units when copying.
    static constexpr QStringView kUnitSeparator = u"\n\n";

    explicit SelectionArea(QObject* parent = nullptr);

    // The units in reading order. A selection whose edge units remain keeps its edges.
    void setUnits(std::vector<const Selectable*> units);
    [[nodiscard]] const std::vector<const Selectable*>& units() const { return _units; }

    void begin(QPointF point);
    void extendTo(QPointF point);
    void selectWordAt(QPointF point);
    void selectAll();
    void clear();
    // Moves the moving edge of a selection by the keyboard; with no selection it does nothing,
    // since the list has no caret to start from.
    void extend(SelectionEvent::Granularity granularity, bool forward);
    // Moves it a line down or up, keeping to the column where vertical moves began.
    void extendByLine(bool down);
    // Moves it for Shift with an arrow or Home/End, as in text; false for any other key.
    bool extendByKey(const QKeyEvent& event);

    [[nodiscard]] bool hasSelection() const;
    // The part of a unit that is selected; nothing when the unit is outside the selection.
    [[nodiscard]] std::optional<SelectionRange> rangeIn(const Selectable* unit) const;
    // The indices of the first and the last unit the selection touches, in reading order.
    [[nodiscard]] std::optional<std::pair<int, int>> selectedUnits() const;
    // The selected text of every unit, in reading order.
    [[nodiscard]] QString selectedText() const;

signals:
    void selectionChanged();

private:
    struct Edge {
        const Selectable* unit = nullptr;
        SelectionPosition position;
    };
    [[nodiscard]] std::optional<Edge> _edgeAt(QPointF point) const;
    [[nodiscard]] int _indexOf(const Selectable* unit) const;
    // The two edges in reading order with their unit indices, or nothing.
    struct Ordered {
        int firstIndex;
        SelectionPosition first;
        int lastIndex;
        SelectionPosition last;
    };
    [[nodiscard]] std::optional<Ordered> _ordered() const;
    void _set(std::optional<Edge> anchor, std::optional<Edge> focus);

    std::vector<const Selectable*> _units;
    // Unit indices by unit, made when first asked for: every painted unit asks.
    mutable QHash<const Selectable*, int> _indices;
    std::optional<Edge> _anchor;
    std::optional<Edge> _focus;
    std::optional<qreal> _column; // of a run of vertical moves
};

} // namespace kavex::rendering
