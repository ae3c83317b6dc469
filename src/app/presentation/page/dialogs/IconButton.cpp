// SPDX-License-Identifier: MIT
#include "presentation/page/dialogs/IconButton.h"

#include "presentation/shared/FocusRing.h"
#include "presentation/shared/KeyActivation.h"
#include "presentation/shared/SvgIcon.h"
#include "presentation/theme/AppTheme.h"

#include <QFocusEvent>
#include <QPainter>

namespace kavex {

// Draws a themed icon as a fixed square button and shows a focus ring just for focus that came
// from the keyboard. The focus handlers record how the focus arrived, and paintEvent reads that
// flag together with hasFocus().
IconButton::IconButton(const QString& iconName, int size, const QString& accessibleName,
                       QWidget* parent)
    : QAbstractButton(parent)
    , _iconName(iconName)
    , _size(size) {
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it (a click does not take the focus), Enter and Space press it.
    setFocusPolicy(Qt::TabFocus);
    clickOnEnter(this);
    setFixedSize(size, size);
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SvgIcon::paint(painter, _iconName, QRectF(rect()), AppTheme::colorsOf(this).textIconprimary);
    if (_keyboardFocus && hasFocus()) {
        // Half the width as radius turns the square's ring into a circle.
        paintFocusRing(painter, QRectF(rect()), width() / 2.0,
                       AppTheme::colorsOf(this).systemInfo500);
    }
}

void IconButton::focusInEvent(QFocusEvent* event) {
    // The reason is known only during this event, so it is kept for later paints.
    _keyboardFocus = isKeyboardFocusReason(event->reason());
    QAbstractButton::focusInEvent(event);
}

void IconButton::focusOutEvent(QFocusEvent* event) {
    _keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

} // namespace kavex
