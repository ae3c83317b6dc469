// SPDX-License-Identifier: MIT
#include "presentation/style/CustomButtonStyle.h"

#include "presentation/theme/AppThemeData.h"

namespace kavex {

// Builds button styles from a palette. The brace lists are positional (text style, two colours,
// border, corner radius), so their order must follow the struct's fields. An absent radius is
// passed on as absent.
CustomButtonStyle CustomButtonStyle::primary(const AppThemeData& colors,
                                             std::optional<double> borderRadius) {
    return {AppTextStyles::headlineSemiBold, colors.systemNeutral25, colors.projectPrimary800,
            std::nullopt, borderRadius};
}

CustomButtonStyle CustomButtonStyle::secondary(const AppThemeData& colors,
                                               std::optional<double> borderRadius) {
    return {AppTextStyles::headlineSemiBold, colors.textAbsolutedark, colors.backgroundGray,
            ButtonBorder{1.0, colors.systemNeutral100}, borderRadius};
}

// The colour follows the palette: red in the light one, pale green in the dark one.
CustomButtonStyle CustomButtonStyle::flatRed(const AppThemeData& colors) {
    return {AppTextStyles::headlineSemiBold, colors.projectPrimary800, QColor(Qt::transparent),
            std::nullopt, std::nullopt};
}

} // namespace kavex
