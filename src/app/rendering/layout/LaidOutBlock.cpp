// SPDX-License-Identifier: MIT
#include "rendering/layout/LaidOutBlock.h"

#include "rendering/selection/TextMoves.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <limits>

namespace kavex::rendering {
namespace {

QSvgRenderer* copyIcon() {
    static QSvgRenderer* renderer = [] {
        auto* svg = new QSvgRenderer(QStringLiteral(":/kavex/icons/copy.svg"));
        return svg;
    }();
    return renderer->isValid() ? renderer : nullptr;
}

// The icon drawn once per size and pixel ratio: every code block in view shows it on every
// paint of a streaming answer.
const QImage& copyIconImage(QSvgRenderer& svg, QSizeF size, qreal pixelRatio) {
    static QImage image;
    const QSize pixels = (size * pixelRatio).toSize();
    if (image.size() != pixels || image.devicePixelRatio() != pixelRatio) {
        image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(pixelRatio);
        QPainter imagePainter(&image);
        svg.render(&imagePainter, QRectF(QPointF(0, 0), size));
    }
    return image;
}

void paintCopyIcon(QPainter& painter, const QRectF& area, qreal iconWidth, const QColor& colour) {
    if (QSvgRenderer* svg = copyIcon()) {
        const QSizeF size =
            QSizeF(svg->defaultSize()).scaled(QSizeF(iconWidth, iconWidth), Qt::KeepAspectRatio);
        const QRectF target(area.center() - QPointF(size.width(), size.height()) / 2, size);
        if (painter.transform().isScaling() || painter.transform().isRotating()) {
            svg->render(&painter, target);
            return;
        }
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
        painter.drawImage(target, copyIconImage(*svg, size, ratio));
        return;
    }
    // Without the icon resource (tools, tests): two overlapping sheets.
    const qreal s = iconWidth * 0.7;
    const QPointF c = area.center();
    painter.setPen(QPen(colour, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(c.x() - s / 2, c.y() - s / 2, s * 0.8, s * 0.8), 2, 2);
    painter.drawRoundedRect(
        QRectF(c.x() - s / 2 + s * 0.3, c.y() - s / 2 + s * 0.3, s * 0.8, s * 0.8), 2, 2);
}

// The part of a rounded box that a rounded box inside it leaves visible: a cap at the top
// and the bottom down to below the inner corners, and the strips beside the inner box.
// Filling a code block's box whole costs as much as painting all the text in view.
bool fillAround(QPainter& painter, const QRectF& outer, qreal radius, const QRectF& inner,
                qreal innerRadius) {
    const qreal top = inner.top() - outer.top() + innerRadius + radius;
    const qreal bottom = outer.bottom() - inner.bottom() + innerRadius + radius;
    if (inner.left() < outer.left() || inner.right() > outer.right() ||
        top + bottom > outer.height())
        return false;
    painter.drawRoundedRect(QRectF(outer.left(), outer.top(), outer.width(), top), radius, radius);
    painter.drawRoundedRect(QRectF(outer.left(), outer.bottom() - bottom, outer.width(), bottom),
                            radius, radius);
    // One pixel into the inner box, which paints over it, so that no column is missed.
    const qreal stripTop = outer.top() + radius;
    const qreal stripHeight = outer.height() - 2 * radius;
    painter.fillRect(QRectF(outer.left(), stripTop, inner.left() - outer.left() + 1, stripHeight),
                     painter.brush());
    painter.fillRect(
        QRectF(inner.right() - 1, stripTop, outer.right() - inner.right() + 1, stripHeight),
        painter.brush());
    return true;
}

// An opaque rounded box: caps down to below its corners, each traced as a short box with the
// same corners, and the rows between them, whose sides are straight, as one rectangle. A
// tall box traced whole costs as much as the text painted beside it.
bool fillOpaqueRounded(QPainter& painter, const QRectF& rect, qreal radius) {
    const qreal cap = 2 * radius + 2;
    if (radius <= 0 || rect.height() <= 3 * cap ||
        painter.deviceTransform().type() > QTransform::TxScale)
        return false;
    painter.drawRoundedRect(QRectF(rect.topLeft(), QSizeF(rect.width(), cap)), radius, radius);
    painter.drawRoundedRect(QRectF(QPointF(rect.left(), rect.bottom() - cap), rect.bottomRight()),
                            radius, radius);
    painter.fillRect(
        QRectF(rect.left(), rect.top() + radius + 1, rect.width(), rect.height() - 2 * radius - 2),
        painter.brush());
    return true;
}

// The raster engine hands a translucent fill of a hundred rows or more to its thread pool,
// and waking the threads costs more than the fill: a tall translucent rectangle goes in runs
// of fewer rows. Neighbouring runs share an edge, so every row is filled once.
void fillInRuns(QPainter& painter, const QRectF& rect) {
    constexpr qreal kRowsPerRun = 64;
    const qreal step = kRowsPerRun / painter.deviceTransform().m22();
    for (qreal top = rect.top(); top < rect.bottom(); top += step)
        painter.fillRect(QRectF(QPointF(rect.left(), top),
                                QPointF(rect.right(), std::min(top + step, rect.bottom()))),
                         painter.brush());
}

// A transform the pieces below keep their pixels under: a scale and a shift.
bool fillsInPieces(const QPainter& painter) {
    const QTransform& device = painter.deviceTransform();
    return device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// The rows of a rounded box within band, traced from a box with the same corners whose
// height is only box: a row is filled by where the outline crosses it.
void fillBand(QPainter& painter, const QRectF& band, const QRectF& box, qreal radius) {
    const QRectF visible = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
    if (!visible.isNull() &&
        (band.bottom() < visible.top() - 1 || band.top() > visible.bottom() + 1))
        return;
    painter.save();
    painter.setClipRect(band, Qt::IntersectClip);
    painter.drawRoundedRect(box, radius, radius);
    painter.restore();
}

// A translucent rounded box with nothing over it (code without a language): its curved rows
// at the top and the bottom as bands, the straight rows between them in runs.
bool fillTranslucentRounded(QPainter& painter, const QRectF& rect, qreal radius) {
    if (!fillsInPieces(painter))
        return false;
    const QTransform& device = painter.deviceTransform();
    const qreal margin = std::max<qreal>(1, 1 / std::min(device.m11(), device.m22()));
    const qreal cap = std::max<qreal>(0, radius) + margin;
    if (rect.height() <= 4 * cap + 2)
        return false;
    const qreal left = rect.left() - 1;
    const qreal right = rect.right() + 1;
    const qreal straightTop = rect.top() + cap;
    const qreal straightBottom = rect.bottom() - cap;
    const qreal box = 2 * cap + 2;
    fillBand(painter, QRectF(QPointF(left, rect.top() - 1), QPointF(right, straightTop)),
             QRectF(rect.topLeft(), QSizeF(rect.width(), box)), radius);
    fillBand(painter, QRectF(QPointF(left, straightBottom), QPointF(right, rect.bottom() + 1)),
             QRectF(QPointF(rect.left(), rect.bottom() - box), rect.bottomRight()), radius);
    fillInRuns(painter,
               QRectF(QPointF(rect.left(), straightTop), QPointF(rect.right(), straightBottom)));
    return true;
}

// A translucent box must get its colour once at every pixel, and only where the opaque box
// over it leaves it visible: in a band at the top and the bottom, filled from the box's own
// outline, and in the straight strips beside the inner box, filled as rectangles. The raster
// engine hands a translucent fill of a hundred rows or more to its thread pool, and waking the
// threads costs more than the fill (a code box is filled again at every streamed fragment).
// The pieces share their edges, so no pixel is filled twice or missed.
bool fillAroundTranslucent(QPainter& painter, const QRectF& outer, qreal radius,
                           const QRectF& inner, qreal innerRadius) {
    if (!fillsInPieces(painter))
        return false;
    // Rows and columns kept clear of the inner box's corners and edge pixels.
    const QTransform& device = painter.deviceTransform();
    const qreal margin = std::max<qreal>(1, 1 / std::min(device.m11(), device.m22()));
    const qreal coveredTop = inner.top() + innerRadius + margin;
    const qreal coveredBottom = inner.bottom() - innerRadius - margin;
    const qreal coveredLeft = inner.left() + margin;
    const qreal coveredRight = inner.right() - margin;
    if (!outer.contains(inner) || coveredBottom <= coveredTop || coveredRight <= coveredLeft)
        return false;
    const qreal left = outer.left() - 1;
    const qreal right = outer.right() + 1;
    const qreal cap =
        std::max(coveredTop - outer.top(), outer.bottom() - coveredBottom) + radius + 2;
    const bool shorter = 2 * cap < outer.height();
    fillBand(painter, QRectF(QPointF(left, outer.top() - 1), QPointF(right, coveredTop)),
             shorter ? QRectF(outer.topLeft(), QSizeF(outer.width(), cap)) : outer, radius);
    fillBand(painter, QRectF(QPointF(left, coveredBottom), QPointF(right, outer.bottom() + 1)),
             shorter ? QRectF(QPointF(outer.left(), outer.bottom() - cap), outer.bottomRight())
                     : outer,
             radius);
    // Between the bands the box's sides are straight: plain rectangles fill the same pixels.
    fillInRuns(painter, QRectF(QPointF(left + 1, coveredTop), QPointF(coveredLeft, coveredBottom)));
    fillInRuns(painter,
               QRectF(QPointF(coveredRight, coveredTop), QPointF(right - 1, coveredBottom)));
    return true;
}

// A formula that scrolls inside its box: the visible part, faded out towards an edge
// where more of it lies, whatever the background below.
void paintScrolledFormula(QPainter& painter, const LaidOutBlock::Unit& unit, QPointF at) {
    constexpr qreal kFade = 24;
    const QSizeF size = unit.bounds().size();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    QImage layer((size * ratio).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHints(painter.renderHints());
        p.translate(-unit.scrollX, unit.formula.ascent() * unit.scale);
        p.scale(unit.scale, unit.scale);
        unit.formula.paint(p, QPointF(0, 0));
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.resetTransform();
        QLinearGradient fade(0, 0, size.width(), 0);
        const qreal edge = std::min<qreal>(0.45, kFade / std::max<qreal>(1, size.width()));
        fade.setColorAt(0, unit.scrollX > 0 ? Qt::transparent : Qt::black);
        fade.setColorAt(edge, Qt::black);
        fade.setColorAt(1 - edge, Qt::black);
        fade.setColorAt(1, unit.scrollX < unit.scrollRange() ? Qt::transparent : Qt::black);
        p.fillRect(QRectF(QPointF(0, 0), size), fade);
    }
    painter.drawImage(at, layer);
}

constexpr qreal kPaintSlack = 4;

} // namespace

QRectF LaidOutBlock::Unit::bounds() const {
    switch (type) {
    case Type::Flow:
        return QRectF(origin, QSizeF(flow->usedWidth(), flow->height()));
    case Type::Code:
        return QRectF(origin, QSizeF(code->naturalWidth(), code->height()));
    case Type::Formula:
        return QRectF(origin, QSizeF(viewWidth > 0 ? viewWidth : formula.width() * scale,
                                     (formula.ascent() + formula.descent()) * scale));
    }
    return {};
}

bool LaidOutBlock::Unit::scrollBy(qreal dx) {
    const qreal next = std::clamp(scrollX + dx, qreal(0), scrollRange());
    if (next == scrollX)
        return false;
    scrollX = next;
    return true;
}

int LaidOutBlock::Unit::length() const {
    switch (type) {
    case Type::Flow:
        return int(flow->text().size());
    case Type::Code:
        return int(code->text().size());
    case Type::Formula:
        return 2;
    }
    return 0;
}

QString LaidOutBlock::Unit::text(const UnitRange& range) const {
    switch (type) {
    case Type::Flow:
        return flow->textBetween(range);
    case Type::Code:
        return range.to > range.from ? code->text().mid(range.from, range.to - range.from)
                                     : QString();
    case Type::Formula:
        return formulaSelection(range, {}).getSelectedContent().value_or(QString());
    }
    return {};
}

const QString& LaidOutBlock::Unit::searchText() const {
    switch (type) {
    case Type::Flow:
        return flow->text();
    case Type::Code:
        return code->text();
    case Type::Formula:
        break;
    }
    return source;
}

std::vector<QRectF> LaidOutBlock::Unit::rangeRects(int from, int to) const {
    std::vector<QRectF> rects;
    if (to <= from)
        return rects;
    switch (type) {
    case Type::Flow:
        rects = flow->rangeRects(from, to);
        break;
    case Type::Code:
        rects = code->rangeRects(from, to);
        break;
    case Type::Formula:
        rects.push_back(QRectF(QPointF(0, 0), bounds().size()));
        break;
    }
    for (QRectF& rect : rects)
        rect.translate(origin);
    return rects;
}

std::pair<int, std::optional<QPointF>> LaidOutBlock::Unit::positionAt(QPointF point) const {
    const QPointF local = point - origin;
    switch (type) {
    case Type::Flow:
        return flow->edgeAt(local);
    case Type::Code:
        return {code->positionAt(local), std::nullopt};
    case Type::Formula: {
        const QSizeF size = bounds().size();
        if (QRectF(QPointF(0, 0), size).contains(local))
            return {1, local};
        const bool before = local.y() <= 0 || (local.y() <= size.height() && local.x() <= 0);
        return {before ? 0 : 2, std::nullopt};
    }
    }
    return {0, std::nullopt};
}

QRectF LaidOutBlock::Unit::caretRect(int offset, const std::optional<QPointF>& point) const {
    switch (type) {
    case Type::Flow:
        return flow->caretRect(offset).translated(origin);
    case Type::Code:
        return code->caretRect(offset).translated(origin);
    case Type::Formula: {
        const QRectF box = bounds();
        const qreal x = offset <= 0   ? box.left()
                        : offset >= 2 ? box.right()
                                      : box.left() + point.value_or(QPointF()).x();
        return QRectF(x, box.top(), 1, box.height());
    }
    }
    return {};
}

std::pair<int, int> LaidOutBlock::Unit::wordAt(int offset) const {
    if (type == Type::Formula)
        return {0, 2};
    return wordAround(type == Type::Flow ? flow->text() : code->text(), offset);
}

LatexRenderSelectableAdapter LaidOutBlock::Unit::formulaSelection(const UnitRange& range,
                                                                  const QColor& colour) const {
    const QSizeF size = bounds().size();
    const auto pointOf = [&](int offset, const std::optional<QPointF>& point) {
        if (offset <= 0)
            return QPointF(0, 0);
        if (offset >= 2)
            return QPointF(size.width(), size.height());
        return point.value_or(QPointF(0, 0));
    };
    return LatexRenderSelectableAdapter::between(size, source, colour,
                                                 pointOf(range.from, range.fromPoint),
                                                 pointOf(range.to, range.toPoint));
}

void LaidOutBlock::paint(QPainter& painter, QPointF origin, const std::vector<UnitRange>& selected,
                         const QColor& selection, std::optional<QPointF> pressedAt,
                         const QRectF& clip) const {
    // Rows out of the clip, with a little room for what reaches beyond a box (descenders,
    // underlines, antialiased edges).
    const auto outside = [&](qreal top, qreal bottom) {
        return !clip.isNull() &&
               (bottom + kPaintSlack < clip.top() || top - kPaintSlack > clip.bottom());
    };
    painter.setPen(Qt::NoPen);
    // Rounded boxes are filled in pieces: the same pixels as a whole fill only when nothing
    // is antialiased (and overlapping pieces only when the box is opaque).
    const bool piecewise =
        !painter.testRenderHint(QPainter::Antialiasing) && painter.opacity() == 1;
    for (const Fill& fill : fills) {
        const QRectF rect = fill.rect.translated(origin);
        if (outside(rect.top(), rect.bottom()))
            continue;
        painter.setBrush(fill.colour);
        if (piecewise && !fill.covered.isNull() &&
            (fill.colour.alpha() == 255
                 ? fillAround(painter, rect, fill.radius, fill.covered.translated(origin),
                              fill.coveredRadius)
                 : fillAroundTranslucent(painter, rect, fill.radius,
                                         fill.covered.translated(origin), fill.coveredRadius)))
            continue;
        if (piecewise && fill.colour.alpha() == 255 &&
            fillOpaqueRounded(painter, rect, fill.radius))
            continue;
        if (piecewise && fill.colour.alpha() < 255 && fill.covered.isNull() && fill.radius > 0 &&
            fillTranslucentRounded(painter, rect, fill.radius))
            continue;
        if (fill.radius > 0)
            painter.drawRoundedRect(rect, fill.radius, fill.radius);
        else if (piecewise && fill.colour.alpha() < 255 && fillsInPieces(painter))
            fillInRuns(painter, rect);
        else
            painter.fillRect(rect, fill.colour);
    }
    if (shapedLabels.size() != labels.size()) {
        shapedLabels.clear();
        for (const Label& label : labels)
            shapedLabels.emplace_back(label.text, label.font);
    }
    for (size_t i = 0; i < labels.size(); ++i) {
        const qreal baseline = labels[i].baseline.y() + origin.y();
        const qreal size = QFontMetricsF(labels[i].font).height();
        if (outside(baseline - size, baseline + size))
            continue;
        painter.setPen(labels[i].colour);
        shapedLabels[i].draw(painter, labels[i].baseline + origin);
    }
    for (const Checkbox& box : checkboxes) {
        const QRectF rect = box.rect.translated(origin);
        if (outside(rect.top(), rect.bottom()))
            continue;
        painter.setPen(QPen(box.colour, 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect, 3, 3);
        if (box.checked) {
            QPainterPath tick;
            tick.moveTo(rect.left() + rect.width() * 0.22, rect.center().y());
            tick.lineTo(rect.left() + rect.width() * 0.43, rect.bottom() - rect.height() * 0.25);
            tick.lineTo(rect.right() - rect.width() * 0.2, rect.top() + rect.height() * 0.25);
            painter.drawPath(tick);
        }
    }
    for (const CopyButton& button : copyButtons) {
        if (outside(button.rect.top() + origin.y(), button.rect.bottom() + origin.y()))
            continue;
        const bool pressed = pressedAt && button.rect.contains(*pressedAt);
        const qreal opacity = painter.opacity();
        if (pressed)
            painter.setOpacity(opacity * kPressedCopyOpacity);
        paintCopyIcon(painter, button.rect.translated(origin), 20, QColor(0x9E, 0x9E, 0x9E));
        painter.setOpacity(opacity);
    }
    for (size_t i = 0; i < units.size(); ++i) {
        const Unit& unit = units[i];
        const QRectF bounds = unit.bounds().translated(origin);
        if (outside(bounds.top(), bounds.bottom()))
            continue;
        const UnitRange range = i < selected.size() ? selected[i] : UnitRange{};
        const int from = range.from;
        const int to = range.to;
        const QPointF at = unit.origin + origin;
        switch (unit.type) {
        case Unit::Type::Flow:
            unit.flow->paint(painter, at, range, selection, clip);
            break;
        case Unit::Type::Code:
            unit.code->paint(painter, at, from, to, selection);
            break;
        case Unit::Type::Formula:
            if (unit.viewWidth > 0) {
                paintScrolledFormula(painter, unit, at);
            } else {
                painter.save();
                painter.translate(at.x(), at.y() + unit.formula.ascent() * unit.scale);
                painter.scale(unit.scale, unit.scale);
                unit.formula.paint(painter, QPointF(0, 0));
                painter.restore();
            }
            unit.formulaSelection(range, selection).paintHighlight(painter, at);
            break;
        }
    }
}

namespace {

// A box that only grew or shrank at its bottom paints the same above its lower corners.
qreal firstDifferentRow(const QRectF& a, qreal radiusA, const QRectF& b, qreal radiusB) {
    if (a == b && radiusA == radiusB)
        return std::numeric_limits<qreal>::infinity();
    if (a.top() == b.top() && a.left() == b.left() && a.width() == b.width() && radiusA == radiusB)
        return std::min(a.bottom(), b.bottom()) - radiusA;
    return std::min(a.top(), b.top());
}

// The first row where two lists of painted things differ, by how each compares and where
// it starts.
template <typename T, typename Compare, typename Top>
qreal firstDifferentItem(const std::vector<T>& a, const std::vector<T>& b, Compare differ,
                         Top top) {
    qreal first = std::numeric_limits<qreal>::infinity();
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
        first = std::min(first, differ(a[i], b[i]));
    for (size_t i = common; i < a.size(); ++i)
        first = std::min(first, top(a[i]));
    for (size_t i = common; i < b.size(); ++i)
        first = std::min(first, top(b[i]));
    return first;
}

qreal unitDifference(const LaidOutBlock::Unit& a, const LaidOutBlock::Unit& b) {
    using Type = LaidOutBlock::Unit::Type;
    const qreal top = std::min(a.bounds().top(), b.bounds().top());
    if (a.type != b.type || a.origin != b.origin)
        return top;
    switch (a.type) {
    case Type::Flow:
        return a.origin.y() + a.flow->firstDifference(*b.flow);
    case Type::Code:
        return a.origin.y() + a.code->firstDifference(*b.code);
    case Type::Formula:
        if (a.source != b.source || a.scale != b.scale || a.viewWidth != b.viewWidth ||
            a.scrollX != b.scrollX)
            return top;
        return std::numeric_limits<qreal>::infinity();
    }
    return top;
}

} // namespace

qreal LaidOutBlock::firstDifference(const LaidOutBlock& other) const {
    constexpr qreal kNever = std::numeric_limits<qreal>::infinity();
    qreal first = height == other.height ? kNever : std::min(height, other.height);
    first = std::min(first,
                     firstDifferentItem(
                         fills, other.fills,
                         [](const Fill& a, const Fill& b) {
                             if (a.colour != b.colour)
                                 return std::min(a.rect.top(), b.rect.top());
                             return std::min(firstDifferentRow(a.rect, a.radius, b.rect, b.radius),
                                             firstDifferentRow(a.covered, a.coveredRadius,
                                                               b.covered, b.coveredRadius));
                         },
                         [](const Fill& fill) { return fill.rect.top(); }));
    const auto labelTop = [](const Label& label) {
        return label.baseline.y() - QFontMetricsF(label.font).height();
    };
    first = std::min(first, firstDifferentItem(
                                labels, other.labels,
                                [&](const Label& a, const Label& b) {
                                    const bool same = a.baseline == b.baseline &&
                                                      a.text == b.text && a.font == b.font &&
                                                      a.colour == b.colour;
                                    return same ? kNever : std::min(labelTop(a), labelTop(b));
                                },
                                labelTop));
    first = std::min(first, firstDifferentItem(
                                checkboxes, other.checkboxes,
                                [](const Checkbox& a, const Checkbox& b) {
                                    const bool same = a.rect == b.rect && a.checked == b.checked &&
                                                      a.colour == b.colour;
                                    return same ? kNever : std::min(a.rect.top(), b.rect.top());
                                },
                                [](const Checkbox& box) { return box.rect.top(); }));
    first = std::min(first, firstDifferentItem(
                                copyButtons, other.copyButtons,
                                [](const CopyButton& a, const CopyButton& b) {
                                    return a.rect == b.rect ? kNever
                                                            : std::min(a.rect.top(), b.rect.top());
                                },
                                [](const CopyButton& button) { return button.rect.top(); }));
    first =
        std::min(first, firstDifferentItem(units, other.units, unitDifference,
                                           [](const Unit& unit) { return unit.bounds().top(); }));
    // Descenders, underlines and antialiased edges reach a little past their boxes.
    return first == kNever ? kNever : std::max<qreal>(0, first - kPaintSlack);
}

} // namespace kavex::rendering
