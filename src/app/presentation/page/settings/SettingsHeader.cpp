// SPDX-License-Identifier: MIT
#include "presentation/page/settings/SettingsHeader.h"

#include "presentation/page/dialogs/IconButton.h"
#include "presentation/router/RouteStack.h"
#include "presentation/shared/ThemedLabel.h"
#include "presentation/style/AppTextStyles.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kavex {

// Lays out a page's title between two slots of equal size, with an icon button in the slot chosen
// by `side`. A click pops the route stack found around the header at that moment, and does nothing
// when there is none.
SettingsHeader::SettingsHeader(const QString& title, const QString& iconName,
                               const QString& buttonName, ButtonSide side, QWidget* parent)
    : QWidget(parent)
    , _button(new IconButton(iconName, kSlotSize, buttonName)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new ThemedLabel(title, &AppThemeRoles::text);
    label->setFont(AppTextStyles::title3Bold.font());
    label->setAlignment(Qt::AlignCenter);
    // The empty slot is as wide as the button, 24 px on each side, so the stretched label is
    // centred on the row and not on the space left over.
    auto* blank = new QWidget;
    blank->setFixedSize(kSlotSize, kSlotSize);
    layout->addWidget(side == ButtonSide::left ? static_cast<QWidget*>(_button) : blank);
    layout->addWidget(label, 1);
    layout->addWidget(side == ButtonSide::left ? blank : static_cast<QWidget*>(_button));
    connect(_button, &QAbstractButton::clicked, this, [this] {
        if (RouteStack* stack = RouteStack::of(this)) {
            stack->maybePop();
        }
    });
}

} // namespace kavex
