// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/page/settings/TapArea.h"
#include "presentation/shared/ThemedLabel.h"

namespace kavex {

class CustomCard;

// The account entry: who is signed in, with an arrow and a hover dim when it leads on.
class AccountButton : public TapArea {
    Q_OBJECT

public:
    static constexpr int kIconSize = 24;
    static constexpr int kGap = 12;

    explicit AccountButton(const QString& text, std::function<void()> onTap = {},
                           QWidget* parent = nullptr);

    [[nodiscard]] QString text() const;
    // The label as painted: elided when the card is too narrow for it.
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] bool showsArrow() const { return _arrow != nullptr; }
    [[nodiscard]] CustomCard* card() const { return _card; }

private:
    ThemedLabel* _label;
    QWidget* _arrow = nullptr;
    CustomCard* _card;
};

} // namespace kavex
