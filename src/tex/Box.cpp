// SPDX-License-Identifier: MIT
#include "Box.h"

#include <algorithm>

namespace tex {

// Factories for the immutable nodes of a laid-out formula. Each one fills a fresh box and hands it
// over as a pointer to const, so metrics and children are settled at that moment. The constructor
// is private, which is why they use new instead of make_unique. A few fields change meaning with
// the kind, so readers must check the kind first.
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
    // Lines have no glyph or font size, so those two fields hold the direction and the thickness,
    // read back by isRising() and thickness().
    b->_glyph = rising ? 1 : 0;
    b->_size = thickness;
    b->_colour = colour;
    return BoxPtr(b);
}

// The metrics are taken as given and not computed from the children, so a list may claim less or
// more room than they cover.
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

BoxPtr Box::link(BoxPtr body, quint32 target) {
    // Metrics are read before the body is moved into the child list; afterwards the pointer is
    // null.
    const double w = body->width();
    const double h = body->height();
    const double d = body->depth();
    std::vector<Child> children;
    children.push_back({std::move(body), 0, 0});
    auto* b = new Box;
    b->_kind = Kind::List;
    b->_tag = "link";
    // Lists don't use the glyph field otherwise; one made by list() leaves it 0, which
    // linkTarget() reports as no link.
    b->_glyph = target;
    b->_children = std::move(children);
    b->_width = w;
    b->_height = h;
    b->_depth = d;
    return BoxPtr(b);
}

BoxPtr shifted(BoxPtr box, double shiftDown, const char* tag) {
    const double w = box->width();
    // Height and depth trade the shift, so their sum stays the same. Height 10 and depth 2 moved
    // down by 3 become 7 and 5, with the child's baseline at y = 3.
    const double h = box->height() - shiftDown;
    const double d = box->depth() + shiftDown;
    std::vector<Box::Child> children;
    children.push_back({std::move(box), 0, shiftDown});
    return Box::list(tag, std::move(children), w, h, d);
}

} // namespace tex
