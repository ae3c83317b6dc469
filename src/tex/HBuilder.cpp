// SPDX-License-Identifier: MIT
#include "HBuilder.h"

#include <algorithm>

namespace tex {

// Places boxes left to right at a running x; a positive shiftDown lowers a box, adding to depth
// and taking from height. finish() moves the children out, so call it last.
void HBuilder::add(BoxPtr box, double shiftDown) {
    _height = std::max(_height, box->height() - shiftDown);
    _depth = std::max(_depth, box->depth() + shiftDown);
    const double w = box->width();
    _children.push_back({std::move(box), _x, shiftDown});
    _x += w;
}

void HBuilder::kern(double width) {
    _x += width;
}

BoxPtr HBuilder::finish(const char* tag) {
    return Box::list(tag, std::move(_children), _x, _height, _depth);
}

} // namespace tex
