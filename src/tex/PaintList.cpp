// SPDX-License-Identifier: MIT
#include "PaintList.h"

#include "Box.h"

#include <QPainter>
#include <QPen>

#include <map>
#include <tuple>

namespace tex {

namespace {

// Orders glyphs into runs. The size is held in rounded 64ths, so sizes 14 and 14.005 both give 896
// and share a run instead of splitting it over floating-point noise.
struct RunKey {
    FontId font;
    qint64 size64;
    QRgb colour;
    bool operator<(const RunKey& o) const {
        return std::tie(font, size64, colour) < std::tie(o.font, o.size64, o.colour);
    }
};

struct PendingRun {
    double size = 0;
    QList<quint32> glyphs;
    QList<QPointF> positions;
};

// Zero means that the box has no colour of its own, which is why fully transparent black cannot be
// requested as a colour.
QColor resolve(QRgb own, const QColor& fallback) {
    return own != 0 ? QColor::fromRgba(own) : fallback;
}

} // namespace

PaintList::PaintList(const Box& root) {
    std::map<RunKey, PendingRun> pending;
    struct Walker {
        std::map<RunKey, PendingRun>& runs;
        std::vector<Rule>& rules;
        std::vector<Stroke>& strokes;

        void walk(const Box& box, double x, double y) {
            switch (box.kind()) {
            case Box::Kind::Glyph: {
                // The first glyph with a key creates its run; later ones join it even when other
                // fonts or rules come between them in the tree.
                PendingRun& run = runs[{box.font(), qRound64(box.size() * 64), box.colour()}];
                run.size = box.size();
                run.glyphs.append(box.glyphId());
                run.positions.append(QPointF(x, y));
                break;
            }
            case Box::Kind::Rule:
                // y grows downwards, so the height is subtracted from the baseline: at y 0, height
                // 3 and depth 1 give a rectangle from -3 to 1.
                rules.push_back(
                    {QRectF(x, y - box.height(), box.width(), box.height() + box.depth()),
                     box.colour()});
                break;
            case Box::Kind::Space:
                break;
            case Box::Kind::Line: {
                const double top = y - box.height();
                const double bottom = y + box.depth();
                strokes.push_back({box.isRising() ? QLineF(x, bottom, x + box.width(), top)
                                                  : QLineF(x, top, x + box.width(), bottom),
                                   box.thickness(), box.colour()});
                break;
            }
            case Box::Kind::List:
                // Child offsets are relative to the parent's origin, so they are summed on the way
                // down.
                for (const Box::Child& c : box.children())
                    walk(*c.box, x + c.x, y + c.y);
                break;
            }
        }
    } walker{pending, _rules, _strokes};
    walker.walk(root, 0, 0);

    const FontSet* fonts = FontSet::instance();
    _runs.reserve(pending.size());
    for (auto& [key, run] : pending) {
        QGlyphRun glyphRun;
        glyphRun.setRawFont(fonts->font(key.font).rawFont(run.size));
        // Indexes and positions are parallel lists, and the walker appends to both together.
        glyphRun.setGlyphIndexes(run.glyphs);
        glyphRun.setPositions(run.positions);
        _runs.push_back({std::move(glyphRun), key.colour});
    }
}

// Rules go first, then strokes, then glyphs, so text ends up on top where they overlap. Default
// colours are resolved here, so one list can be painted in different colours.
void PaintList::paint(QPainter& painter, QPointF origin, const QColor& colour) const {
    painter.save();
    for (const Rule& r : _rules)
        painter.fillRect(r.rect.translated(origin), resolve(r.colour, colour));
    for (const Stroke& s : _strokes) {
        painter.setPen(QPen(resolve(s.colour, colour), s.thickness, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(s.line.translated(origin));
    }
    for (const Run& run : _runs) {
        painter.setPen(resolve(run.colour, colour));
        painter.drawGlyphRun(origin, run.glyphs);
    }
    painter.restore();
}

} // namespace tex
