// SPDX-License-Identifier: MIT
#include "presentation/page/settings/ThemedLabel.h"

#include "presentation/theme/AppTheme.h"

namespace kavex {

ThemedLabel::ThemedLabel(const QString& text, AppThemeData::Token color, QWidget* parent)
    : QLabel(text, parent)
    , _color(color) {
    // Keeps markup in the text from being interpreted.
    setTextFormat(Qt::PlainText);
}

// The colour is looked up at show time, when the ancestors are in place, and again on each later
// show.
void ThemedLabel::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, AppTheme::colorsOf(this).*_color);
    setPalette(colors);
}

} // namespace kavex
