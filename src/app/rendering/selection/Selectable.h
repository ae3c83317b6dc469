// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/selection/SelectionEvent.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <compare>
#include <optional>
#include <utility>

namespace kavex::rendering {

// A place between two selectable pieces of one unit. `part` lets a unit hold several runs
// (paragraphs, code, formulas) each with its own offsets; it orders before `offset`.
struct SelectionPosition {
    int part = 0;
    int offset = 0;
    // Where an edge inside an indivisible unit (a formula) lies, local to that unit. It takes
    // no part in the order: the unit itself decides whether two such edges select anything.
    std::optional<QPointF> point;

    SelectionPosition() = default;
    SelectionPosition(int part_, int offset, std::optional<QPointF> point = std::nullopt)
        : part(part_)
        , offset(offset)
        , point(point) {}

    std::weak_ordering operator<=>(const SelectionPosition& other) const {
        if (const auto byPart = part <=> other.part; byPart != 0) {
            return byPart;
        }
        return offset <=> other.offset;
    }
    bool operator==(const SelectionPosition& other) const {
        return part == other.part && offset == other.offset && point == other.point;
    }
};

struct SelectionRange {
    SelectionPosition from;
    SelectionPosition to;
    // Two edges at one place inside a formula but at different points may still select it.
    [[nodiscard]] bool isEmpty() const {
        return to < from || (!(from < to) && from.point == to.point);
    }
    bool operator==(const SelectionRange&) const = default;
};

// Something the selection area can select in: the text of one message, and later a code
// block or a formula as their own units. Geometry is in the area's coordinates; points
// handed in are local to selectableBounds(). An indivisible unit (a formula) answers only
// its start or its end and gives its whole source for any non-empty range.
class Selectable {
public:
    virtual ~Selectable() = default;

    [[nodiscard]] virtual QRectF selectableBounds() const = 0;
    [[nodiscard]] virtual SelectionPosition selectionStart() const { return {}; }
    [[nodiscard]] virtual SelectionPosition selectionEnd() const = 0;
    // The nearest position to a point, which may lie outside the bounds.
    [[nodiscard]] virtual SelectionPosition positionAt(QPointF local) const = 0;
    // The word (or the whole unit, when indivisible) under a point.
    [[nodiscard]] virtual SelectionRange wordAt(QPointF local) const = 0;
    [[nodiscard]] virtual QString selectedText(const SelectionRange& range) const = 0;
    // Where an edge goes when the keyboard moves it; nothing when the move leaves the unit,
    // and the area carries the edge into the neighbouring unit.
    // Where an edge lies on screen (local), for moving it a line up or down; nothing when the
    // unit cannot tell.
    [[nodiscard]] virtual std::optional<QRectF> caretRect(const SelectionPosition& /*edge*/) const {
        return std::nullopt;
    }
    [[nodiscard]] virtual std::optional<SelectionPosition>
    moved(const SelectionPosition& /*edge*/, SelectionEvent::Granularity /*granularity*/,
          bool /*forward*/) const {
        return std::nullopt;
    }
};

} // namespace kavex::rendering
