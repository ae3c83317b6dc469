// SPDX-License-Identifier: MIT
#include "BoxPainter.h"

#include "Box.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPen>

#include <map>
#include <tuple>

namespace tex {

namespace {

// Paints a box tree in two passes. The collector first walks the tree, adding up offsets to get
// absolute positions, and sorts what it finds into rules, strokes and glyph runs. paintBox() then
// draws the rules, the strokes and last the glyphs, so the order in the tree doesn't decide what
// lies on top. Grouping glyphs keeps the number of draw calls low.
struct RunKey {
    FontId font;
    // Size in 1/64 px, so 12.5 becomes 800. An integer key groups sizes that differ only by
    // rounding noise.
    qint64 size64;
    QRgb colour;
    bool operator<(const RunKey& o) const {
        return std::tie(font, size64, colour) < std::tie(o.font, o.size64, o.colour);
    }
};

struct Run {
    double size = 0;
    QList<quint32> glyphs;
    QList<QPointF> positions;
};

struct Collector {
    std::map<RunKey, Run> runs;
    std::vector<std::pair<QRectF, QRgb>> rules;
    struct Stroke {
        QLineF line;
        double thickness;
        QRgb colour;
    };
    std::vector<Stroke> lines;

    void collect(const Box& box, double x, double y) {
        switch (box.kind()) {
        case Box::Kind::Glyph: {
            Run& run = runs[{box.font(), qRound64(box.size() * 64), box.colour()}];
            // Sizes under one key may differ slightly; the last glyph's size is used for the whole
            // run.
            run.size = box.size();
            run.glyphs.append(box.glyphId());
            run.positions.append(QPointF(x, y));
            break;
        }
        case Box::Kind::Rule:
            // y is the baseline and grows downwards. With y = 100, height 8 and depth 2 the
            // rectangle starts at 92 and is 10 tall.
            rules.emplace_back(QRectF(x, y - box.height(), box.width(), box.height() + box.depth()),
                               box.colour());
            break;
        case Box::Kind::Space:
            break;
        case Box::Kind::Line: {
            const double top = y - box.height();
            const double bottom = y + box.depth();
            const QLineF line = box.isRising() ? QLineF(x, bottom, x + box.width(), top)
                                               : QLineF(x, top, x + box.width(), bottom);
            lines.push_back({line, box.thickness(), box.colour()});
            break;
        }
        case Box::Kind::List:
            // Child offsets are relative to this list, so they are added to its own origin on the
            // way down.
            for (const Box::Child& c : box.children())
                collect(*c.box, x + c.x, y + c.y);
            break;
        }
    }
};

} // namespace

void paintBox(QPainter& painter, const Box& root, QPointF origin, QColor colour) {
    Collector collector;
    collector.collect(root, origin.x(), origin.y());
    const FontSet* fonts = FontSet::instance();
    // The pen is changed below; save and restore give the caller's painter back as it was.
    painter.save();
    // A box colour of 0 stands for the colour passed in, here and in the loops below.
    for (const auto& [rect, rgb] : collector.rules)
        painter.fillRect(rect, rgb != 0 ? QColor::fromRgba(rgb) : colour);
    for (const Collector::Stroke& s : collector.lines) {
        painter.setPen(QPen(s.colour != 0 ? QColor::fromRgba(s.colour) : colour, s.thickness,
                            Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(s.line);
    }
    for (const auto& [key, run] : collector.runs) {
        QGlyphRun glyphRun;
        glyphRun.setRawFont(fonts->font(key.font).rawFont(run.size));
        glyphRun.setGlyphIndexes(run.glyphs);
        glyphRun.setPositions(run.positions);
        painter.setPen(key.colour != 0 ? QColor::fromRgba(key.colour) : colour);
        // The positions already include the origin, so the run is drawn at (0, 0); passing the
        // origin again would shift it twice.
        painter.drawGlyphRun(QPointF(0, 0), glyphRun);
    }
    painter.restore();
}

} // namespace tex
