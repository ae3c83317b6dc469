// SPDX-License-Identifier: MIT
#pragma once

#include "FontSet.h"

#include <QRgb>

#include <memory>
#include <vector>

namespace tex {

class Box;
using BoxPtr = std::unique_ptr<const Box>;

/**
 * A laid-out box with TeX's metrics: width, height above and depth below the baseline.
 * Immutable once made; lists place their children by offsets from their own origin.
 */
class Box {
public:
    enum class Kind : quint8 { Glyph, Rule, Space, List, Line };

    struct Child {
        BoxPtr box;
        double x;
        double y; ///< downward shift of the child's baseline
    };

    static BoxPtr glyph(ResolvedGlyph glyph, double size, double width, double height, double depth,
                        double italic, QRgb colour);
    static BoxPtr rule(double width, double height, double depth, QRgb colour);
    static BoxPtr space(double width, double height = 0, double depth = 0);
    /// A diagonal stroke across the box: rising (/) or falling (\\), `thickness` wide.
    static BoxPtr line(double width, double height, double depth, bool rising, double thickness,
                       QRgb colour);
    /// A list with given metrics; `tag` names the construct in dumps (a string literal).
    static BoxPtr list(const char* tag, std::vector<Child> children, double width, double height,
                       double depth);

    /// A link around a box: index + 1 into the formula's link targets (0 for no link).
    static BoxPtr link(BoxPtr body, quint32 target);
    [[nodiscard]] quint32 linkTarget() const { return _kind == Kind::List ? _glyph : 0; }

    [[nodiscard]] Kind kind() const { return _kind; }
    [[nodiscard]] double width() const { return _width; }
    [[nodiscard]] double height() const { return _height; }
    [[nodiscard]] double depth() const { return _depth; }
    [[nodiscard]] double italic() const { return _italic; }
    [[nodiscard]] double size() const { return _size; }
    [[nodiscard]] FontId font() const { return _font; }
    [[nodiscard]] quint32 glyphId() const { return _glyph; }
    [[nodiscard]] QRgb colour() const { return _colour; }
    [[nodiscard]] const char* tag() const { return _tag; }
    [[nodiscard]] bool isRising() const { return _glyph != 0; }
    [[nodiscard]] double thickness() const { return _size; }
    [[nodiscard]] const std::vector<Child>& children() const { return _children; }

private:
    Box() = default;
    Kind _kind = Kind::Space;
    FontId _font = FontId::Math;
    quint32 _glyph = 0;
    QRgb _colour = 0; ///< 0: the formula's colour
    double _width = 0;
    double _height = 0;
    double _depth = 0;
    double _italic = 0;
    double _size = 0;
    const char* _tag = "";
    std::vector<Child> _children;
};

/// Moves a box down (positive) or up, keeping the width.
BoxPtr shifted(BoxPtr box, double shiftDown, const char* tag = "shift");

} // namespace tex
