// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QAbstractButton;

namespace kavex {

// A page's top row: a 24 px slot either side of the centred title; one slot holds an icon
// button that pops the nearest router.
class SettingsHeader : public QWidget {
    Q_OBJECT

public:
    enum class ButtonSide { left, right };
    static constexpr int kSlotSize = 24;

    SettingsHeader(const QString& title, const QString& iconName, const QString& buttonName,
                   ButtonSide side, QWidget* parent = nullptr);

    [[nodiscard]] QAbstractButton* button() const { return _button; }

private:
    QAbstractButton* _button;
};

} // namespace kavex
