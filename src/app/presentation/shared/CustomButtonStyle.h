// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/style/AppTextStyles.h"

#include <QColor>

#include <optional>

namespace kavex {

struct AppThemeData;

struct ButtonBorder {
    double width = 1.0;
    QColor color;

    bool operator==(const ButtonBorder&) const = default;
};

// How a CustomButton looks. The constructors read the palette they are given, so build
// the style again when the palette changes.
struct CustomButtonStyle {
    static constexpr double kDefaultBorderRadius = 24.0;

    AppTextStyle textStyle;
    QColor textColor;
    QColor backgroundColor;
    std::optional<ButtonBorder> border;
    std::optional<double> borderRadius;

    [[nodiscard]] double radius() const { return borderRadius.value_or(kDefaultBorderRadius); }

    [[nodiscard]] static CustomButtonStyle primary(const AppThemeData& colors,
                                                   std::optional<double> borderRadius = {});
    [[nodiscard]] static CustomButtonStyle secondary(const AppThemeData& colors,
                                                     std::optional<double> borderRadius = {});
    [[nodiscard]] static CustomButtonStyle flatRed(const AppThemeData& colors);

    bool operator==(const CustomButtonStyle&) const = default;
};

} // namespace kavex
