// SPDX-License-Identifier: MIT
#include "presentation/page/settings/SettingsList.h"

#include "presentation/page/settings/SettingsItem.h"
#include "presentation/page/settings/WebsiteLinks.h"
#include "presentation/router/RouteStack.h"
#include "presentation/router/Routes.h"
#include "presentation/shared/CustomCard.h"

#include <QVBoxLayout>

namespace kavex {

// Fills a card with rows that open pages of the website, plus one that opens the shortcuts inside
// the app. The website rows come from a small local table, and each row carries its own callback.
SettingsList::SettingsList(const QString& websiteOrigin, QWidget* parent)
    : QWidget(parent) {
    struct Link {
        // Icon names and paths are plain ASCII and can go through fromLatin1(); the Cyrillic
        // titles have to be QString.
        const char* icon;
        QString text;
        const char* path;
    };
    const Link links[] = {
        {"document", QStringLiteral("Условия использования"), "/tos"},
        {"mail", QStringLiteral("Написать в поддержку"), "/contacts"},
        {"link", QStringLiteral("Сайт Кавекс"), "/"},
    };
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kItemSpacing);
    for (const Link& link : links) {
        // The callback captures this string and the origin by value, because the loop's `link` and
        // the table are gone once the constructor returns.
        const QString path = QString::fromLatin1(link.path);
        layout->addWidget(
            new SettingsItem(QString::fromLatin1(link.icon), link.text,
                             [websiteOrigin, path] { WebsiteLinks::open(websiteOrigin, path); }));
    }
    // The shortcuts open on their own page inside the card.
    layout->addWidget(
        new SettingsItem(QStringLiteral("keyboard"), QStringLiteral("Сочетания клавиш"), [this] {
            // The stack is looked up on tap, as the list may have no parent yet while it is built.
            if (RouteStack* stack = RouteStack::of(this)) {
                stack->push(SettingsShortcutsRoute());
            }
        }));
    auto* card = new CustomCard(column, false);
    card->setCursor(Qt::ArrowCursor);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
}

QList<SettingsItem*> SettingsList::items() const {
    // Searches the whole subtree, since the rows sit inside the card and not directly under this
    // widget.
    return findChildren<SettingsItem*>();
}

} // namespace kavex
