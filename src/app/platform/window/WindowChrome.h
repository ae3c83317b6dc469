// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace kavex {

// How the platform frames the main window. On macOS the title bar is hidden and its window
// buttons are drawn over our content, so the title bar keeps room for them; elsewhere the
// window manager draws its own frame around the content and nothing overlaps.
namespace window_chrome {

// The width the window buttons take over the top-left corner of our content.
inline constexpr int kMacWindowButtonsInset = 87;

[[nodiscard]] bool drawsWindowButtonsOverContent();
// The left inset of the title bar's first group: the buttons' width where they overlap our
// content, 0 in full screen (they are gone) and on platforms that draw no such buttons.
[[nodiscard]] int windowButtonsInset(bool fullScreen);
// Hides the title bar and lets the content run under it where the platform supports it.
void applyHiddenTitleBar(QWidget& window);

} // namespace window_chrome
} // namespace kavex
