// SPDX-License-Identifier: MIT
#include "BoxDump.h"

#include "Box.h"

#include <cmath>

namespace tex {

namespace {

// Turns a box tree into indented text for comparing layouts. dumpBox() starts dumpInto() at the
// root, which appends one line and then recurses into the children in order. Offsets are printed
// as stored, relative to the parent list and not to the page. Numbers go through one rounding
// helper, so tiny differences in layout mostly vanish.
QString number(double v) {
    double r = std::round(v * 100) / 100;
    // Rounding -0.004 gives negative zero, which compares equal to 0 and is replaced, so it prints
    // as "0.00".
    if (r == 0)
        r = 0; // no "-0"
    return QString::number(r, 'f', 2);
}

const char* fontName(FontId id) {
    // Indexed by the enum's value: the names must follow the order of FontId, and a new font needs
    // an entry here.
    static constexpr const char* kNames[] = {"math", "rm",   "bf",    "it",     "bfit",
                                             "wd",   "wdbf", "wdit",  "wdbfit", "fb",
                                             "fbbf", "fbit", "fbbfit"};
    return kNames[static_cast<int>(id)];
}

void dumpInto(QString& out, const Box& box, int indent, double x, double y) {
    out += QString(indent * 2, QLatin1Char(' '));
    // The root has no parent to be offset from, so its line starts with the kind.
    if (indent > 0)
        out += QStringLiteral("@%1,%2 ").arg(number(x), number(y));
    switch (box.kind()) {
    case Box::Kind::Glyph:
        out += QStringLiteral("glyph %1:%2 size=%3")
                   .arg(QLatin1String(fontName(box.font())),
                        FontSet::instance()->font(box.font()).glyphName(box.glyphId()),
                        number(box.size()));
        break;
    case Box::Kind::Rule:
        out += QStringLiteral("rule");
        break;
    case Box::Kind::Space:
        out += QStringLiteral("space");
        break;
    case Box::Kind::Line:
        out += QStringLiteral("line %1 t=%2")
                   .arg(box.isRising() ? QLatin1String("rising") : QLatin1String("falling"),
                        number(box.thickness()));
        break;
    case Box::Kind::List:
        out += QLatin1String(box.tag());
        break;
    }
    out += QStringLiteral(" w=%1 h=%2 d=%3")
               .arg(number(box.width()), number(box.height()), number(box.depth()));
    // Colour 0 means the formula's own colour and is left out. The mask drops alpha: 0xff00ff00
    // prints as #00ff00.
    if (box.colour() != 0)
        out += QStringLiteral(" colour=#%1").arg(box.colour() & 0xffffff, 6, 16, QLatin1Char('0'));
    out += QLatin1Char('\n');
    for (const Box::Child& child : box.children())
        dumpInto(out, *child.box, indent + 1, child.x, child.y);
}

} // namespace

QString dumpBox(const Box& box) {
    QString out;
    dumpInto(out, box, 0, 0, 0);
    return out;
}

} // namespace tex
