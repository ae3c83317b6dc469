// SPDX-License-Identifier: MIT
#include "rendering/layout/AnswerStyle.h"

#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppThemeData.h"
#include "presentation/theme/AppThemeRoles.h"

namespace kavex::rendering {
namespace {

const AppTextStyle& headingStyle(int level) {
    switch (level) {
    case 1:
        return AppTextStyles::title2SemiBold;
    case 2:
        return AppTextStyles::title3Bold;
    case 3:
        return AppTextStyles::headlineSemiBold;
    default:
        return AppTextStyles::subheadlineSemiBold;
    }
}

} // namespace

AnswerStyle AnswerStyle::fromPalette(const AppThemeData& palette) {
    AnswerStyle style;
    style.body = AppTextStyles::body2Regular.font();
    style.bodyLineHeight = AppTextStyles::body2Regular.lineHeight();
    style.label = AppTextStyles::footnoteRegular.font();
    style.labelLineHeight = AppTextStyles::footnoteRegular.lineHeight();
    style.mono = appMonospaceFont(14);
    style.monoLineHeight = 20;
    // Roles, not raw tokens: the palette's "dark text" is the page colour in dark mode.
    const AppThemeRoles roles = AppThemeRoles::of(palette);
    style.text = roles.text;
    style.link = roles.link;
    style.muted = roles.textMuted;
    style.selection = roles.selection;
    style.codeBox = roles.codeBox;
    style.inlineCodeBox = roles.inlineCodeBox;
    style.codeBackground = roles.codeBackground;
    style.codeText = roles.codeText;
    style.codeLabel = roles.textMuted;
    style.rule = roles.rule;
    style.quoteBar = roles.quoteBar;
    style.darkCode = AppThemeRoles::darknessOf(palette) > 0.5;
    return style;
}

AnswerStyle AnswerStyle::light() {
    return fromPalette(AppThemeData::light());
}

QFont AnswerStyle::headingFont(int level) const {
    return headingStyle(level).font();
}

qreal AnswerStyle::headingLineHeight(int level) const {
    return headingStyle(level).lineHeight();
}

} // namespace kavex::rendering
