// SPDX-License-Identifier: MIT
#include "rendering/layout/TextLayoutRanges.h"

#include <QTextLayout>

#include <algorithm>

namespace kavex::rendering {

// Clips the character range to each line of a finished layout and turns the clipped ends into a
// box shifted by the layout's position; an empty or reversed range gives none.
std::vector<QRectF> textLayoutRangeRects(const QTextLayout& layout, int from, int to) {
    std::vector<QRectF> rects;
    if (to <= from) {
        return rects;
    }
    const QPointF at = layout.position();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const int start = line.textStart();
        const int end = start + line.textLength();
        if (end <= from || start >= to) {
            continue;
        }
        // In right-to-left text the later edge can lie further left, hence the min and abs below.
        const qreal left = line.cursorToX(std::max(from, start));
        const qreal right = line.cursorToX(std::min(to, end));
        rects.emplace_back(at.x() + std::min(left, right), at.y() + line.y(),
                           std::max<qreal>(1, std::abs(right - left)), line.height());
    }
    return rects;
}

} // namespace kavex::rendering
