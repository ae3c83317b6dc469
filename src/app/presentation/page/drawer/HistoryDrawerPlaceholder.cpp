// SPDX-License-Identifier: MIT
#include "presentation/page/drawer/HistoryDrawerPlaceholder.h"

#include "presentation/theme/AppTheme.h"

#include <QPainter>

namespace kavex {

// Paints its whole area in the theme's drawer background, looked up on each paint, and carries an
// accessible name for screen readers.
HistoryDrawerPlaceholder::HistoryDrawerPlaceholder(QWidget* parent)
    : QWidget(parent) {
    setAccessibleName(QStringLiteral("История чатов"));
}

void HistoryDrawerPlaceholder::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppTheme::rolesOf(this).drawerBackground);
}

} // namespace kavex
