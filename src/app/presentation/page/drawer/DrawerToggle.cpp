// SPDX-License-Identifier: MIT
#include "presentation/page/drawer/DrawerToggle.h"

#include "presentation/shared/FocusRing.h"
#include "presentation/shared/HoverButton.h"
#include "presentation/theme/AppTheme.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kavex {

// Routes mouse and keyboard input to trigger(), which calls the callback but leaves _expanded
// alone; the owner reports the resulting state back through setExpanded, which informs screen
// readers. Focus events record whether focus came from the keyboard, and paintEvent draws the ring
// from that.
DrawerToggle::DrawerToggle(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Боковая панель"));
    // Matches the initial _expanded of true; setExpanded(true) would return early and never set
    // it.
    setAccessibleDescription(QStringLiteral("Открыта"));
}

void DrawerToggle::trigger() {
    if (_onTap) {
        _onTap();
    }
}

void DrawerToggle::setExpanded(bool expanded) {
    if (expanded == _expanded) {
        return;
    }
    _expanded = expanded;
    // The platform bridge (AT-SPI in Qt 6.4) passes no expanded/collapsed change on; a
    // description change reaches the reader either way.
    setAccessibleDescription(expanded ? QStringLiteral("Открыта") : QStringLiteral("Закрыта"));
    // These bits name which states changed, not their new values, so both are set in either
    // direction.
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void DrawerToggle::paintEvent(QPaintEvent*) {
    if (!showsFocusRing()) {
        return;
    }
    // The icon's geometry counts as local coordinates only while it is a direct child. Clipping
    // keeps the ring inside the widget when the icon sits at its edge.
    const QRect around = (_icon != nullptr ? _icon->geometry() : rect())
                             .adjusted(-HoverButton::kPadding, -HoverButton::kPadding,
                                       HoverButton::kPadding, HoverButton::kPadding)
                             .intersected(rect());
    QPainter painter(this);
    paintFocusRing(painter, QRectF(around), HoverButton::kHoverRadius,
                   AppTheme::colorsOf(this).systemInfo500);
}

void DrawerToggle::mousePressEvent(QMouseEvent* event) {
    // An ignored press would pass to the parent, and the release would then not arrive here.
    event->accept();
}

void DrawerToggle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        trigger();
    }
}

void DrawerToggle::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        event->modifiers() == Qt::NoModifier) {
        // A held key toggles once; its repeats are still swallowed by the return below.
        if (!event->isAutoRepeat()) {
            trigger();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void DrawerToggle::focusInEvent(QFocusEvent* event) {
    _keyboardFocus = isKeyboardFocusReason(event->reason());
    QWidget::focusInEvent(event);
    update();
}

void DrawerToggle::focusOutEvent(QFocusEvent* event) {
    _keyboardFocus = false;
    QWidget::focusOutEvent(event);
    update();
}

} // namespace kavex
