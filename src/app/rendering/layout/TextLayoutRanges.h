// SPDX-License-Identifier: MIT
#pragma once

#include <QRectF>

#include <vector>

class QTextLayout;

namespace kavex::rendering {

// The boxes that cover the characters [from, to) of a laid-out text, one per line it
// touches, in the layout's own coordinates.
[[nodiscard]] std::vector<QRectF> textLayoutRangeRects(const QTextLayout& layout, int from, int to);

} // namespace kavex::rendering
