// SPDX-License-Identifier: MIT
#include "presentation/page/history/HistoryStyle.h"

#include "presentation/style/AppTextStyles.h"

namespace kavex::history_style {

// Copies the regular caption font and changes only its weight, so its size and family follow that
// text style.
QFont mutedCaptionFont() {
    QFont font = AppTextStyles::captionRegular.font();
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace kavex::history_style
