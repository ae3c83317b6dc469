// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>

class QWidget;

namespace kavex {

struct AppThemeData;

// Short getters for screens: the window's media metrics and the palette above a widget.
// A desktop window has no system bars or on-screen keyboard inside it, so padding and insets
// are empty there.
[[nodiscard]] QMargins mqViewPadding(const QWidget* widget);
[[nodiscard]] QMargins mqViewInsets(const QWidget* widget);
[[nodiscard]] int mqHeight(const QWidget* widget);
[[nodiscard]] const AppThemeData& colors(const QWidget* widget);

} // namespace kavex
