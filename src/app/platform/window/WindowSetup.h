// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>

class QWidget;

namespace kavex {

inline constexpr QSize kWindowMinimumSize{600, 400};

// The main window's set-up before the first screen: its minimum size, and the hidden title
// bar where the platform has one (applied once the native window exists).
void setupMainWindow(QWidget& window);

} // namespace kavex
