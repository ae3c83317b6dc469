// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>

namespace kavex::history_style {

inline constexpr int kHorizontalMargin = 16;
inline constexpr int kHeadingTop = 12;
inline constexpr int kHeadingBottom = 8;
inline constexpr int kChatNamePixelSize = 16;
inline constexpr int kChatRowHeight = 40;

// Headings and the empty-list texts: the caption size in bold.
[[nodiscard]] QFont mutedCaptionFont();

} // namespace kavex::history_style
