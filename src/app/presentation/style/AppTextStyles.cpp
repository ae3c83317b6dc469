// SPDX-License-Identifier: MIT
#include "presentation/style/AppTextStyles.h"

#include <QGuiApplication>
#include <QStringList>

namespace kavex {
namespace {

QFont makeFont(QLatin1StringView family, QFont::StyleHint hint, int pixelSize, int weight) {
    QFont font;
    // The style hint picks a sensible system face when the bundled one is missing.
    font.setFamilies({QString(family)});
    font.setStyleHint(hint);
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    font.setKerning(true);
    return font;
}

} // namespace

QFont AppTextStyle::font() const {
    return makeFont(kAppFontFamily, QFont::SansSerif, pixelSize, weight);
}

QFont appMonospaceFont(int pixelSize, int weight) {
    return makeFont(kAppMonospaceFamily, QFont::Monospace, pixelSize, weight);
}

void useAppFamilyForApplicationFont() {
    QFont font = QGuiApplication::font();
    font.setFamilies({QString(kAppFontFamily)});
    QGuiApplication::setFont(font);
}

} // namespace kavex
