// SPDX-License-Identifier: MIT
#include "rendering/layout/AnswerStyle.h"

#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppThemeData.h"

#include <QHash>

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
    style.text = palette.textAbsolutedark;
    style.link = palette.systemInfo500;
    style.muted = palette.textGray;
    style.selection = QColor(0x2E, 0x90, 0xFA, 0x50);
    style.codeBox = palette.backgroundGray;
    style.inlineCodeBox = QColor(0xE9, 0xE9, 0xE9, 0x78);
    style.codeBackground = QColor(0xF9, 0xF9, 0xF9);
    style.codeText = QColor(0x58, 0x52, 0x60);
    style.codeLabel = QColor(0x9E, 0x9E, 0x9E);
    style.rule = palette.systemNeutral100;
    style.quoteBar = palette.systemNeutral200;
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

quint64 AnswerStyle::key() const {
    size_t seed = 0;
    for (const QColor* colour : {&text, &link, &muted, &codeBox, &codeText, &rule, &quoteBar})
        seed = qHashMulti(seed, colour->rgba());
    return qHashMulti(seed, body.key(), mono.key());
}

} // namespace kavex::rendering
