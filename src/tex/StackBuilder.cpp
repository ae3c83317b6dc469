// SPDX-License-Identifier: MIT
#include "StackBuilder.h"

#include <algorithm>

namespace tex {

// Grows the stack's extents with each placed box, then finish hands children and metrics over.
void StackBuilder::place(BoxPtr box, double x, double shiftDown) {
    const double h = box->height() - shiftDown;
    const double d = box->depth() + shiftDown;
    // The first box sets both extents outright, since either may be negative: a raised box can
    // have depth -3, which a maximum with 0 would lose.
    if (!_any) {
        _height = h;
        _depth = d;
        _any = true;
    } else {
        _height = std::max(_height, h);
        _depth = std::max(_depth, d);
    }
    _width = std::max(_width, x + box->width());
    _children.push_back({std::move(box), x, shiftDown});
}

void StackBuilder::setMinWidth(double width) {
    _width = std::max(_width, width);
}

BoxPtr StackBuilder::finish(const char* tag) {
    return Box::list(tag, std::move(_children), _width, _height, _depth);
}

} // namespace tex
