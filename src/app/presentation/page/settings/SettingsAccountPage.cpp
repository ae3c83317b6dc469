// SPDX-License-Identifier: MIT
#include "presentation/page/settings/SettingsAccountPage.h"

#include "presentation/page/settings/AccountButton.h"
#include "presentation/page/settings/SettingsHeader.h"
#include "presentation/page/settings/WebsiteLinks.h"
#include "presentation/router/RouteStack.h"
#include "presentation/router/Routes.h"
#include "presentation/shared/CustomButton.h"
#include "presentation/shared/CustomButtonStyle.h"
#include "presentation/theme/AppTheme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace kavex {

namespace {

// Shows the signed-in account with buttons for signing out and for asking to delete the account.
// The label prefers the email, then the name, then a fixed word, and is worked out once in the
// constructor, as the page keeps no copy of the profile. Neither button acts on the account
// itself: one pushes a confirmation route, the other opens the website.
QString accountLabel(const UserInfo& info) {
    if (info.email) {
        return *info.email;
    }
    return info.name ? *info.name : QStringLiteral("Аккаунт");
}

} // namespace

SettingsAccountPage::SettingsAccountPage(UserInfo userInfo, QString websiteOrigin, QWidget* parent)
    : QWidget(parent)
    , _header(new SettingsHeader(QStringLiteral("Аккаунт"), QStringLiteral("arrow-left"),
                                 QStringLiteral("Назад"), SettingsHeader::ButtonSide::left))
    , _account(new AccountButton(accountLabel(userInfo)))
    , _logOut(new CustomButton(
          QStringLiteral("Выйти"),
          [](const AppThemeData& colors) { return CustomButtonStyle::secondary(colors); }))
    , _removeAccount(
          new CustomButton(QStringLiteral("Удалить аккаунт"), [](const AppThemeData& colors) {
              return CustomButtonStyle::flatRed(colors);
          })) {
    // The account entry above is built without a tap callback, so here it shows no arrow and leads
    // nowhere.
    setAccessibleName(QStringLiteral("Аккаунт"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    column->addWidget(_header);
    column->addWidget(_account);
    column->addWidget(_logOut);
    column->addWidget(_removeAccount);
    // Takes the spare height, so the rows stay together at the top.
    column->addStretch(1);

    connect(_logOut, &QAbstractButton::clicked, this, [this] {
        // Found at click time, since the page may not be inside a stack while it is being built.
        if (RouteStack* stack = RouteStack::of(this)) {
            stack->push(LogOutDialogRoute());
        }
    });
    // The origin moves into the handler because it is needed after the constructor has returned.
    // The click asks for the /contacts page with topic=remove-user.
    connect(_removeAccount, &QAbstractButton::clicked, this, [origin = std::move(websiteOrigin)] {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("topic"), QStringLiteral("remove-user"));
        WebsiteLinks::open(origin, QStringLiteral("/contacts"), query);
    });
}

void SettingsAccountPage::paintEvent(QPaintEvent*) {
    // The temporary painter ends with this statement, before the paint event returns.
    QPainter(this).fillRect(rect(), AppTheme::colorsOf(this).backgroundWhite);
}

} // namespace kavex
