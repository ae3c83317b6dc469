// SPDX-License-Identifier: MIT
#include "Box.h"

#include <algorithm>

namespace tex {

BoxPtr Box::glyph(ResolvedGlyph glyph, double size, double width, double height, double depth,
                  double italic, QRgb colour) {
    auto* b = new Box;
    b->_kind = Kind::Glyph;
    b->_font = glyph.font;
    b->_glyph = glyph.glyph;
    b->_size = size;
    b->_width = width;
    b->_height = height;
    b->_depth = depth;
    b->_italic = italic;
    b->_colour = colour;
    return BoxPtr(b);
}

BoxPtr Box::rule(double width, double height, double depth, QRgb colour) {
    auto* b = new Box;
    b->_kind = Kind::Rule;
    b->_width = width;
    b->_height = height;
    b->_depth = depth;
    b->_colour = colour;
    return BoxPtr(b);
}

BoxPtr Box::space(double width, double height, double depth) {
    auto* b = new Box;
    b->_kind = Kind::Space;
    b->_width = width;
    b->_height = height;
    b->_depth = depth;
    return BoxPtr(b);
}

BoxPtr Box::line(double width, double height, double depth, bool rising, double thickness,
                 QRgb colour) {
    auto* b = new Box;
    b->_kind = Kind::Line;
    b->_width = width;
    b->_height = height;
    b->_depth = depth;
    b->_glyph = rising ? 1 : 0;
    b->_size = thickness;
    b->_colour = colour;
    return BoxPtr(b);
}

BoxPtr Box::list(const char* tag, std::vector<Child> children, double width, double height,
                 double depth) {
    auto* b = new Box;
    b->_kind = Kind::List;
    b->_tag = tag;
    b->_children = std::move(children);
    b->_width = width;
    b->_height = height;
    b->_depth = depth;
    return BoxPtr(b);
}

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

void StackBuilder::place(BoxPtr box, double x, double shiftDown) {
    const double h = box->height() - shiftDown;
    const double d = box->depth() + shiftDown;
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

BoxPtr shifted(BoxPtr box, double shiftDown, const char* tag) {
    const double w = box->width();
    const double h = box->height() - shiftDown;
    const double d = box->depth() + shiftDown;
    std::vector<Box::Child> children;
    children.push_back({std::move(box), 0, shiftDown});
    return Box::list(tag, std::move(children), w, h, d);
}

} // namespace tex
