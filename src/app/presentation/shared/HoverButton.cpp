// SPDX-License-Identifier: MIT
#include "presentation/shared/HoverButton.h"

#include "presentation/shared/FocusRing.h"
#include "presentation/shared/IconView.h"
#include "presentation/shared/KeyActivation.h"
#include "presentation/theme/AppTheme.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace kavex {

// Wraps a content widget in a clickable button with a hover background and a keyboard focus ring.
// Enter and leave events set the hover flag, focus events record whether focus came from the
// keyboard, and paintEvent() draws from those two states. The content is a child widget, so it
// paints itself on top of the background.
HoverButton::HoverButton(QWidget* content, QWidget* parent)
    : QAbstractButton(parent)
    , _content(content) {
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but clicking it does not move focus to it.
    setFocusPolicy(Qt::TabFocus);
    clickOnEnter(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(0);
    if (content != nullptr) {
        // Mouse events over the content go to the button instead.
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(content);
    }
}

HoverButton* HoverButton::withIcon(const QString& iconName, int iconSize,
                                   const QString& accessibleName, QWidget* parent) {
    auto* button = new HoverButton(new IconView(iconName, QSize(iconSize, iconSize)), parent);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    return button;
}

QSize HoverButton::sizeHint() const {
    // Padding counts on both sides: a 24 by 24 icon gives a 32 by 32 button.
    const QSize inner = _content ? _content->sizeHint() : QSize();
    return inner + QSize(2 * kPadding, 2 * kPadding);
}

void HoverButton::paintEvent(QPaintEvent*) {
    if (!_hovered && !showsFocusRing()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_hovered) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kHoverRadius, kHoverRadius);
        painter.fillPath(path, AppTheme::rolesOf(this).hover);
    }
    // Drawn after the fill so the hover background cannot cover the ring; both may show at once.
    if (showsFocusRing()) {
        paintFocusRing(painter, QRectF(rect()), kHoverRadius,
                       AppTheme::colorsOf(this).systemInfo500);
    }
}

void HoverButton::focusInEvent(QFocusEvent* event) {
    // Focus given for another reason, such as a plain setFocus() call or the window becoming
    // active again, shows no ring.
    _keyboardFocus = isKeyboardFocusReason(event->reason());
    QAbstractButton::focusInEvent(event);
}

void HoverButton::focusOutEvent(QFocusEvent* event) {
    _keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void HoverButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    _setHovered(true);
}

void HoverButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    _setHovered(false);
}

void HoverButton::_setHovered(bool hovered) {
    if (hovered != _hovered) {
        _hovered = hovered;
        update();
    }
}

} // namespace kavex
