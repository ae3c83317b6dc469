// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/page/settings/TapArea.h"

namespace kavex {

class HoverableOpacity;

// One link row: icon and text; the whole row takes the tap and fades while hovered.
class SettingsItem : public TapArea {
    Q_OBJECT

public:
    static constexpr int kIconSize = 24;
    static constexpr int kGap = 12;
    static constexpr double kHoverOpacity = 0.7;
    static constexpr int kFadeMs = 100;
    static constexpr double kFocusRingRadius = 8.0;

    SettingsItem(const QString& iconName, const QString& text, std::function<void()> onTap,
                 QWidget* parent = nullptr);

    [[nodiscard]] QString text() const { return _text; }
    [[nodiscard]] HoverableOpacity* fader() const { return _fader; }

private:
    QString _text;
    HoverableOpacity* _fader;
};

} // namespace kavex
