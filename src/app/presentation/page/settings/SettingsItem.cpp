// SPDX-License-Identifier: MIT
#include "presentation/page/settings/SettingsItem.h"

#include "presentation/shared/HoverableOpacity.h"
#include "presentation/shared/IconView.h"
#include "presentation/shared/ThemedLabel.h"
#include "presentation/style/AppTextStyles.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kavex {

// Builds one settings row from an icon and a label, wrapped in a widget that fades them together.
// Taps are left to the TapArea base, which receives the callback and the focus ring's radius, so
// this class only supplies the content.
SettingsItem::SettingsItem(const QString& iconName, const QString& text,
                           std::function<void()> onTap, QWidget* parent)
    : TapArea(std::move(onTap), parent, kFocusRingRadius)
    , _text(text) {
    setAccessibleName(text);
    // Icon and label share this plain widget because the fader takes a single child.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    layout->addWidget(new IconView(iconName, QSize(kIconSize, kIconSize)));
    auto* label = new ThemedLabel(text, &AppThemeRoles::onSurface);
    label->setFont(AppTextStyles::body1Regular.font());
    layout->addWidget(label, 1);
    _fader = new HoverableOpacity(row, kHoverOpacity, kFadeMs);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_fader);
}

} // namespace kavex
