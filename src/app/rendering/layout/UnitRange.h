// SPDX-License-Identifier: MIT
#pragma once

#include <QPointF>

#include <optional>

namespace kavex::rendering {

// The selected part of one unit: [from, to), with the points of edges that lie inside a
// formula (local to that formula), which decides by its own rule whether it is selected.
struct UnitRange {
    int from = 0;
    int to = 0;
    std::optional<QPointF> fromPoint;
    std::optional<QPointF> toPoint;
};

} // namespace kavex::rendering
