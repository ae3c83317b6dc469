// SPDX-License-Identifier: MIT
#pragma once

#include "Box.h"

#include <vector>

namespace tex {

/// Places children at explicit offsets; the metrics are the union of their extents.
class StackBuilder {
public:
    void place(BoxPtr box, double x, double shiftDown);
    /// Forces at least this width (children may be narrower).
    void setMinWidth(double width);
    BoxPtr finish(const char* tag);

private:
    std::vector<Box::Child> _children;
    double _width = 0;
    double _height = 0;
    double _depth = 0;
    bool _any = false;
};

} // namespace tex
