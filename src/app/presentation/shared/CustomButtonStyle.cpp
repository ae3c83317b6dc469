// SPDX-License-Identifier: MIT
#include "presentation/shared/CustomButtonStyle.h"

#include "presentation/theme/AppThemeData.h"
#include "presentation/theme/AppThemeRoles.h"

namespace kavex {

// Builds the three stock looks of a button from a palette, turning it into roles and copying the
// resulting colours into a plain value. An omitted borderRadius stays empty here and becomes 24
// only when radius() is read.
CustomButtonStyle CustomButtonStyle::primary(const AppThemeData& colors,
                                             std::optional<double> borderRadius) {
    const AppThemeRoles roles = AppThemeRoles::of(colors);
    return {AppTextStyles::headlineSemiBold, roles.onAccent, roles.accentFill, std::nullopt,
            borderRadius};
}

// The only one of the three with a border, 1 wide.
CustomButtonStyle CustomButtonStyle::secondary(const AppThemeData& colors,
                                               std::optional<double> borderRadius) {
    const AppThemeRoles roles = AppThemeRoles::of(colors);
    return {AppTextStyles::headlineSemiBold, roles.onSurface, roles.surface,
            ButtonBorder{1.0, roles.border}, borderRadius};
}

// Takes no radius, so radius() gives 24.
CustomButtonStyle CustomButtonStyle::flatRed(const AppThemeData& colors) {
    return {AppTextStyles::headlineSemiBold, AppThemeRoles::of(colors).accentText,
            QColor(Qt::transparent), std::nullopt, std::nullopt};
}

} // namespace kavex
