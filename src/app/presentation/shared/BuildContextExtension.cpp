// SPDX-License-Identifier: MIT
#include "presentation/shared/BuildContextExtension.h"

#include "presentation/theme/AppTheme.h"

#include <QWidget>

namespace kavex {

// Answers screens' questions about their surroundings: margins are empty, height is the top-level
// window's or 0 for null, and colours come from AppTheme.
QMargins mqViewPadding(const QWidget*) {
    return {};
}

QMargins mqViewInsets(const QWidget*) {
    return {};
}

int mqHeight(const QWidget* widget) {
    return widget != nullptr ? widget->window()->height() : 0;
}

const AppThemeData& colors(const QWidget* widget) {
    return AppTheme::colorsOf(widget);
}

} // namespace kavex
