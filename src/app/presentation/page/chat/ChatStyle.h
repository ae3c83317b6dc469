// SPDX-License-Identifier: MIT
#pragma once

#include <QRgb>

namespace kavex::chat_style {

// The message list.
inline constexpr int kListPadding = 16;
inline constexpr int kEntrySpacing = 16; // below every entry
inline constexpr int kInsertFadeMs = 150;
inline constexpr int kInsertSlide = 30;
inline constexpr int kScrollToEndMs = 300;
inline constexpr int kFollowDistance = 160; // closer to the end than this: follow the answer
inline constexpr int kTouchPauseMs = 200;   // after a touch the list does not follow
inline constexpr int kAnimationTickMs = 16;

// The user's bubble.
inline constexpr int kUserBubbleMaxWidth = 260;
inline constexpr int kUserBubblePaddingH = 12;
inline constexpr int kUserBubblePaddingV = 8;
inline constexpr int kUserBubbleRadius = 12;
inline constexpr int kUserImageMaxHeight = 200;
inline constexpr int kUserImageSpace = 4;
inline constexpr int kUserImageRadius = 12;

// The answer.
inline constexpr int kLogoSize = 24;
inline constexpr int kLogoSpace = 8;
inline constexpr int kActionRowSpace = 8;
inline constexpr int kActionIconSize = 20;
inline constexpr int kActionButtonPadding = 4;
inline constexpr int kActionButtonSpace = 8;
inline constexpr double kActionHoverRadius = 6.0;
inline constexpr QRgb kActionHoverColor = 0x0F333333;

// The dots while the first fragment is awaited.
inline constexpr int kLoaderCycleMs = 2000;
inline constexpr int kLoaderHop = 8;
inline constexpr int kLoaderDot = 5;
inline constexpr int kLoaderDotSpace = 4;
inline constexpr int kLoaderLeftSpace = 8;
inline constexpr int kLoaderColourMs = 200;
inline constexpr QRgb kLoaderDotRaised = 0xFF2D2D2D;
inline constexpr QRgb kLoaderDotResting = 0xFFD9D9D9;

// The scroll-down button.
inline constexpr int kScrollDownSize = 40;
inline constexpr int kScrollDownIcon = 24;
inline constexpr int kScrollDownBottom = 8;
inline constexpr int kScrollDownBacking = 4; // width of the white ring around it
inline constexpr int kScrollDownFadeMs = 100;

} // namespace kavex::chat_style
