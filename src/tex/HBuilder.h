// SPDX-License-Identifier: MIT
#pragma once

#include "Box.h"

#include <vector>

namespace tex {

/// Builds a horizontal list left to right, tracking its height and depth as TeX's hpack does.
class HBuilder {
public:
    void add(BoxPtr box, double shiftDown = 0);
    void kern(double width);
    [[nodiscard]] double width() const { return _x; }
    [[nodiscard]] bool isEmpty() const { return _children.empty(); }
    BoxPtr finish(const char* tag = "hlist");

private:
    std::vector<Box::Child> _children;
    double _x = 0;
    double _height = 0;
    double _depth = 0;
};

} // namespace tex
