// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QLatin1StringView>

namespace kavex {

inline constexpr QLatin1StringView kAppFontFamily("Onest");
inline constexpr QLatin1StringView kAppMonospaceFamily("Roboto Mono");

// One text style: size in logical pixels, OpenType weight and line height as a factor of
// the size. Letter spacing is always 0 and there is no decoration.
struct AppTextStyle {
    int pixelSize = 0;
    int weight = 400;
    double lineHeightFactor = 1.0;

    [[nodiscard]] QFont font() const;
    [[nodiscard]] double lineHeight() const { return pixelSize * lineHeightFactor; }

    bool operator==(const AppTextStyle&) const = default;
};

// The fixed set of text styles every screen uses.
struct AppTextStyles {
    static constexpr AppTextStyle title1SemiBold{32, 600, 38.0 / 32};
    static constexpr AppTextStyle title2SemiBold{24, 600, 28.0 / 24};
    static constexpr AppTextStyle title2Regular{24, 400, 38.0 / 24};
    static constexpr AppTextStyle title2Bold{24, 700, 1.3};
    static constexpr AppTextStyle title3Bold{20, 600, 1.3}; // designed at 600, not 700
    static constexpr AppTextStyle title3Regular{20, 400, 1.3};
    static constexpr AppTextStyle headlineSemiBold{17, 600, 22.0 / 17};
    static constexpr AppTextStyle body1Regular{17, 400, 22.0 / 17};
    static constexpr AppTextStyle body2Regular{15, 400, 20.0 / 15};
    static constexpr AppTextStyle subheadlineSemiBold{15, 600, 20.0 / 15};
    static constexpr AppTextStyle footnoteRegular{13, 400, 18.0 / 13};
    static constexpr AppTextStyle footnoteSemiBold{13, 600, 18.0 / 13};
    static constexpr AppTextStyle captionRegular{12, 400, 16.0 / 12};
    static constexpr AppTextStyle textXSSemiBold{10, 600, 1.2};
};

// Code and other fixed-width text.
[[nodiscard]] QFont appMonospaceFont(int pixelSize, int weight = 400);

// Gives the application font the app's family at the platform's size, once the bundled faces
// are registered and before the first page is built. Qt's own menus, tooltips and dialogs then
// match the screens, and no text edit's first layout (made with the application font before
// its own font is set) loads the platform's default face, which the app never draws with.
void useAppFamilyForApplicationFont();

} // namespace kavex
