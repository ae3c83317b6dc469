// SPDX-License-Identifier: MIT
#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

namespace kavex::rendering {

// What the selection area asks of one selectable unit: edges dragged to a point, the whole
// unit, or keyboard extension. Positions are in the area's coordinates.
struct SelectionEvent {
    enum class Type {
        startEdgeUpdate,
        endEdgeUpdate,
        clear,
        selectAll,
        selectWord,
        selectParagraph,
        granularlyExtend,
        directionallyExtend,
    };
    enum class Granularity { character, word, line, document };
    enum class Direction { previousLine, nextLine, backward, forward };

    Type type = Type::clear;
    QPointF globalPosition; // edge updates and word/paragraph selection
    qreal dx = 0;           // directional extension: the horizontal position
    bool forward = true;    // granular extension
    bool isEnd = true;      // keyboard extension moves the end edge (else the start edge)
    Granularity granularity = Granularity::character;
    Direction direction = Direction::forward;

    static SelectionEvent edge(bool end, QPointF position) {
        return {end ? Type::endEdgeUpdate : Type::startEdgeUpdate, position};
    }
    static SelectionEvent of(Type type) { return {type, {}}; }
    static SelectionEvent granular(bool forward, bool isEnd, Granularity granularity) {
        SelectionEvent event{Type::granularlyExtend, {}};
        event.forward = forward;
        event.isEnd = isEnd;
        event.granularity = granularity;
        return event;
    }
    static SelectionEvent directional(Direction direction, qreal dx, bool isEnd) {
        SelectionEvent event{Type::directionallyExtend, {}};
        event.direction = direction;
        event.dx = dx;
        event.isEnd = isEnd;
        return event;
    }
};

// Where the moving edge ended up: in this unit (end), before it (previous) or after it (next),
// so the area passes the movement on; none when nothing moved.
enum class SelectionResult { none, previous, next, end };

// The selection of one unit as the area sees it.
struct SelectionGeometry {
    enum class Status { none, collapsed, uncollapsed };
    enum class Handle { left, right, collapsed };
    struct Point {
        QPointF localPosition;
        qreal lineHeight = 0;
        Handle handle = Handle::left;
        bool operator==(const Point&) const = default;
    };

    Status status = Status::none;
    std::optional<Point> startSelectionPoint;
    std::optional<Point> endSelectionPoint;
    std::vector<QRectF> selectionRects;
    bool hasContent = true;
    bool operator==(const SelectionGeometry&) const = default;
};

} // namespace kavex::rendering
