// SPDX-License-Identifier: MIT
#include "presentation/page/settings/AccountButton.h"

#include "presentation/shared/CustomCard.h"
#include "presentation/shared/IconView.h"
#include "presentation/shared/ThemedLabel.h"
#include "presentation/style/AppTextStyles.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kavex {

// Assembles the account entry as a card holding an icon, an elided label and, when there is
// something to open, an arrow. The tap callback goes to the TapArea base, and its presence alone
// decides the arrow, the card's cursor and the flag the card is built with.
AccountButton::AccountButton(const QString& text, std::function<void()> onTap, QWidget* parent)
    : TapArea(onTap, parent)
    , _label(new ThemedLabel(text, &AppThemeRoles::onSurface)) {
    setAccessibleName(text);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    layout->addWidget(new IconView(QStringLiteral("user"), QSize(kIconSize, kIconSize)));
    _label->setFont(AppTextStyles::body1Regular.font());
    _label->setElided(true);
    layout->addWidget(_label, 1);
    // `onTap` was handed to the base without a move, so it can still be tested; when empty,
    // `_arrow` stays null and showsArrow() is false.
    if (onTap) {
        _arrow = new IconView(QStringLiteral("arrow-right"), QSize(kIconSize, kIconSize));
        layout->addWidget(_arrow);
    }
    _card = new CustomCard(row, bool(onTap));
    if (!onTap) {
        _card->setCursor(Qt::ArrowCursor);
    }
    // With this off the card receives mouse events itself, so its own cursor applies.
    _card->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_card);
}

QString AccountButton::text() const {
    return _label->text();
}

QString AccountButton::shownText() const {
    return _label->shownText();
}

} // namespace kavex
