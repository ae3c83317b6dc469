// SPDX-License-Identifier: MIT
#include "presentation/page/dialogs/IconButton.h"

#include "presentation/shared/SvgIcon.h"
#include "presentation/theme/AppTheme.h"

#include <QPainter>

namespace kavex {

IconButton::IconButton(const QString& iconName, int size, const QString& accessibleName,
                       QWidget* parent)
    : QAbstractButton(parent)
    , _iconName(iconName)
    , _size(size) {
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size, size);
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SvgIcon::paint(painter, _iconName, QRectF(rect()), AppTheme::colorsOf(this).textIconprimary);
}

} // namespace kavex
