// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/theme/AppThemeTokens.h"

#include <QColor>
#include <QLatin1StringView>

#include <array>
#include <cstddef>

namespace kavex {

// The palette: every colour a screen paints with. Immutable by convention; build new
// palettes with light(), dark() or lerp().
struct AppThemeData {
#define KAVEX_THEME_FIELD(name) QColor name;
    KAVEX_THEME_TOKENS(KAVEX_THEME_FIELD)
#undef KAVEX_THEME_FIELD

    static constexpr std::size_t kTokenCount = 116;
    using Token = QColor AppThemeData::*;

    [[nodiscard]] static const AppThemeData& light();
    [[nodiscard]] static const AppThemeData& dark();

    // Colour-by-colour linear blend, alpha included; t is clamped to [0, 1].
    [[nodiscard]] static AppThemeData lerp(const AppThemeData& from, const AppThemeData& to,
                                           double t);

    // The tokens in their fixed order, with their names, for tables and diagnostics.
    [[nodiscard]] static const std::array<Token, kTokenCount>& tokens();
    [[nodiscard]] static QLatin1StringView tokenName(std::size_t index);

    bool operator==(const AppThemeData&) const = default;
};

} // namespace kavex
