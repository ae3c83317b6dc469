// SPDX-License-Identifier: MIT
#include "rendering/layout/LaidOutBlock.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace kavex::rendering {
namespace {

QSvgRenderer* copyIcon() {
    static QSvgRenderer* renderer = [] {
        auto* svg = new QSvgRenderer(QStringLiteral(":/kavex/icons/copy.svg"));
        return svg;
    }();
    return renderer->isValid() ? renderer : nullptr;
}

void paintCopyIcon(QPainter& painter, const QRectF& area, qreal iconWidth, const QColor& colour) {
    if (QSvgRenderer* svg = copyIcon()) {
        const QSizeF size =
            QSizeF(svg->defaultSize()).scaled(QSizeF(iconWidth, iconWidth), Qt::KeepAspectRatio);
        svg->render(&painter,
                    QRectF(area.center() - QPointF(size.width(), size.height()) / 2, size));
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

} // namespace

QRectF LaidOutBlock::Unit::bounds() const {
    switch (type) {
    case Type::Flow:
        return QRectF(origin, QSizeF(flow->usedWidth(), flow->height()));
    case Type::Code:
        return QRectF(origin, QSizeF(code->naturalWidth(), code->height()));
    case Type::Formula:
        return QRectF(origin,
                      QSizeF(formula.width(), formula.ascent() + formula.descent()) * scale);
    }
    return {};
}

int LaidOutBlock::Unit::length() const {
    switch (type) {
    case Type::Flow:
        return int(flow->text().size());
    case Type::Code:
        return int(code->text().size());
    case Type::Formula:
        return 1;
    }
    return 0;
}

QString LaidOutBlock::Unit::text(int from, int to) const {
    if (to <= from)
        return {};
    switch (type) {
    case Type::Flow:
        return flow->textBetween(from, to);
    case Type::Code:
        return code->text().mid(from, to - from);
    case Type::Formula:
        return source;
    }
    return {};
}

int LaidOutBlock::Unit::positionAt(QPointF point) const {
    const QPointF local = point - origin;
    switch (type) {
    case Type::Flow:
        return flow->positionAt(local);
    case Type::Code:
        return code->positionAt(local);
    case Type::Formula:
        return bounds().contains(point) || local.y() >= 0 ? 1 : 0;
    }
    return 0;
}

void LaidOutBlock::paint(QPainter& painter, QPointF origin,
                         const std::vector<std::pair<int, int>>& selected, const QColor& selection,
                         qreal formulaMargin) const {
    painter.setPen(Qt::NoPen);
    for (const Fill& fill : fills) {
        painter.setBrush(fill.colour);
        if (fill.radius > 0)
            painter.drawRoundedRect(fill.rect.translated(origin), fill.radius, fill.radius);
        else
            painter.fillRect(fill.rect.translated(origin), fill.colour);
    }
    for (const Label& label : labels) {
        painter.setFont(label.font);
        painter.setPen(label.colour);
        painter.drawText(label.baseline + origin, label.text);
    }
    for (const Checkbox& box : checkboxes) {
        const QRectF rect = box.rect.translated(origin);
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
    for (const CopyButton& button : copyButtons)
        paintCopyIcon(painter, button.rect.translated(origin), 20, QColor(0x9E, 0x9E, 0x9E));
    for (size_t i = 0; i < units.size(); ++i) {
        const Unit& unit = units[i];
        const auto [from, to] = i < selected.size() ? selected[i] : std::pair<int, int>{0, 0};
        const QPointF at = unit.origin + origin;
        switch (unit.type) {
        case Unit::Type::Flow:
            unit.flow->paint(painter, at, from, to, selection);
            break;
        case Unit::Type::Code:
            unit.code->paint(painter, at, from, to, selection);
            break;
        case Unit::Type::Formula:
            painter.save();
            painter.translate(at.x(), at.y() + unit.formula.ascent() * unit.scale);
            painter.scale(unit.scale, unit.scale);
            unit.formula.paint(painter, QPointF(0, 0));
            painter.restore();
            // The whole formula is one unit: its highlight is its box grown by the margin.
            if (to > from)
                painter.fillRect(unit.bounds().translated(origin).adjusted(
                                     -formulaMargin, -formulaMargin, formulaMargin, formulaMargin),
                                 selection);
            break;
        }
    }
}

} // namespace kavex::rendering
