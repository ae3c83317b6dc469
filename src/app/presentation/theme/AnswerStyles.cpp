// SPDX-License-Identifier: MIT
#include "presentation/theme/AnswerStyles.h"

#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppThemeData.h"
#include "presentation/theme/AppThemeRoles.h"

namespace kavex {

// Translates a palette into the style the answer renderer draws with: fonts and line heights come
// from the fixed text styles, colours from the roles derived from the palette. light() and dark()
// are the same translation applied to the two built-in palettes. The result is a separate value,
// so a later palette needs a new call.
rendering::AnswerStyle AnswerStyles::fromPalette(const AppThemeData& palette) {
    rendering::AnswerStyle style;
    style.body = AppTextStyles::body2Regular.font();
    style.bodyLineHeight = AppTextStyles::body2Regular.lineHeight();
    style.label = AppTextStyles::footnoteRegular.font();
    style.labelLineHeight = AppTextStyles::footnoteRegular.lineHeight();
    style.mono = appMonospaceFont(14);
    style.monoLineHeight = 20;
    // Headings keep the renderer's own scale, in the application's typeface.
    const AppTextStyle headings[] = {AppTextStyles::title2SemiBold, AppTextStyles::title3Bold,
                                     AppTextStyles::headlineSemiBold,
                                     AppTextStyles::subheadlineSemiBold};
    // Fonts and line heights share an index, and the local array must have at least as many
    // entries as style.headings. The second level gets 20 * 1.3 = 26 pixels.
    for (size_t i = 0; i < style.headings.size(); ++i) {
        style.headings[i] = headings[i].font();
        style.headingLineHeights[i] = headings[i].lineHeight();
    }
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
    // A yes-or-no value: a palette halfway between light and dark still counts as light at exactly
    // 0.5.
    style.darkCode = AppThemeRoles::darknessOf(palette) > 0.5;
    return style;
}

rendering::AnswerStyle AnswerStyles::light() {
    return fromPalette(AppThemeData::light());
}

rendering::AnswerStyle AnswerStyles::dark() {
    return fromPalette(AppThemeData::dark());
}

} // namespace kavex
