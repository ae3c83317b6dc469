// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>

namespace kavex::history_style {

inline constexpr QRgb kDrawerBackground = 0xFFEAF1F5; // light grey-blue
inline constexpr QRgb kMutedText = 0x80333333;        // dark grey at 50 %
inline constexpr QRgb kHoverTint = 0x08333333;        // dark grey at 3 %
inline constexpr int kHorizontalMargin = 16;
inline constexpr int kHeadingTop = 12;
inline constexpr int kHeadingBottom = 8;
inline constexpr int kChatNamePixelSize = 16;
inline constexpr int kChatRowHeight = 40;

// Headings and the empty-list texts: the caption size in bold.
[[nodiscard]] QFont mutedCaptionFont();

} // namespace kavex::history_style
