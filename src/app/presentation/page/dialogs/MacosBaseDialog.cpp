// SPDX-License-Identifier: MIT
#include "presentation/page/dialogs/MacosBaseDialog.h"

#include "presentation/router/RouteStack.h"
#include "presentation/theme/AppTheme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

namespace kavex {

MacosBaseDialog::MacosBaseDialog(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , _child(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setChild(child);
    setFocusPolicy(Qt::StrongFocus);
    // The card's width is the design's; long content is elided inside it, never widens it.
    setFixedWidth(kWidth);
}

void MacosBaseDialog::setChild(QWidget* child) {
    if (_child) {
        layout()->removeWidget(_child);
    }
    _child = child;
    if (_child) {
        layout()->addWidget(_child);
    }
}

void MacosBaseDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The deepest stack inside the card pops first, so Esc on the account page goes back.
    RouteStack* stack = findChild<RouteStack*>();
    while (stack != nullptr && stack->activeChildStack() != nullptr) {
        stack = stack->activeChildStack();
    }
    if (stack == nullptr) {
        stack = RouteStack::of(this);
    }
    if (stack != nullptr) {
        stack->maybePop();
    }
}

int MacosBaseDialog::heightFor(int areaHeight) {
    return std::max(0, std::min(kMaxHeight, areaHeight - 2 * kVerticalMargin));
}

QSize MacosBaseDialog::sizeHint() const {
    const int area = parentWidget() != nullptr ? parentWidget()->height() : kMaxHeight;
    return {kWidth, heightFor(area)};
}

void MacosBaseDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(card, AppTheme::colorsOf(this).backgroundWhite);
    // The outline keeps the card apart from a dark page, where the dimming barely shows.
    painter.setPen(QPen(AppTheme::rolesOf(this).border, 1));
    painter.drawPath(card);
}

void MacosBaseDialog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

} // namespace kavex
