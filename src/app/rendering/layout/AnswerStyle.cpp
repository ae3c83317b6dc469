// SPDX-License-Identifier: MIT
#include "rendering/layout/AnswerStyle.h"

namespace kavex::rendering {
namespace {

// Picks the heading slot for a level: 1 to 3 use slots 0 to 2, any other value, 0 included, uses
// 3.
size_t headingIndex(int level) {
    return level >= 1 && level <= 3 ? size_t(level - 1) : 3;
}

} // namespace

QFont AnswerStyle::headingFont(int level) const {
    return headings[headingIndex(level)];
}

qreal AnswerStyle::headingLineHeight(int level) const {
    return headingLineHeights[headingIndex(level)];
}

} // namespace kavex::rendering
