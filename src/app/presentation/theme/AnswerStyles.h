// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/layout/AnswerStyle.h"

namespace kavex {

struct AppThemeData;

// The answer renderer's style in the application's text styles and a palette's roles.
struct AnswerStyles {
    [[nodiscard]] static rendering::AnswerStyle fromPalette(const AppThemeData& palette);
    [[nodiscard]] static rendering::AnswerStyle light();
    [[nodiscard]] static rendering::AnswerStyle dark();
};

} // namespace kavex
