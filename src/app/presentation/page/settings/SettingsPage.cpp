// SPDX-License-Identifier: MIT
#include "presentation/page/settings/SettingsPage.h"

#include "application/functions/RedirectLinks.h"
#include "presentation/controllers/ConfigCubit.h"
#include "presentation/controllers/OAuthCubit.h"
#include "presentation/controllers/UserCubit.h"
#include "presentation/page/settings/AccountButton.h"
#include "presentation/page/settings/AppearanceSelector.h"
#include "presentation/page/settings/SettingsHeader.h"
#include "presentation/page/settings/SettingsList.h"
#include "presentation/router/RouteStack.h"
#include "presentation/router/Routes.h"
#include "presentation/shared/AppScrollArea.h"
#include "presentation/shared/CustomProgressIndicator.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace kavex {

// Shows a busy indicator until both the user and the config are loaded, then the account entry,
// the website links and the appearance choice. Changes in either controller run _follow(), which
// replaces the account entry and picks the visible page; the other sections are built once. The
// controllers are held by reference and must outlive the page. A tap on the entry opens the
// account page or, with nobody signed in, starts the login.
SettingsPage::SettingsPage(UserCubit& user, ConfigCubit& config, OAuthCubit& oauth,
                           QString websiteOrigin, QWidget* parent)
    : QWidget(parent)
    , _user(user)
    , _config(config)
    , _oauth(oauth)
    , _websiteOrigin(std::move(websiteOrigin))
    , _header(new SettingsHeader(QStringLiteral("Настройки"), QStringLiteral("Close"),
                                 QStringLiteral("Закрыть"), SettingsHeader::ButtonSide::right))
    , _busy(new CustomProgressIndicator(Qt::black))
    , _content(new QWidget)
    , _contentLayout(new QVBoxLayout(_content))
    , _body(new QStackedLayout) {
    setAccessibleName(QStringLiteral("Настройки"));
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    column->addWidget(_header);
    auto* busyBox = new QWidget;
    auto* busyLayout = new QVBoxLayout(busyBox);
    busyLayout->addWidget(_busy, 0, Qt::AlignCenter);
    _contentLayout->setContentsMargins(0, 0, 0, 0);
    _contentLayout->setSpacing(kSpacing);
    // In the column first: a page added to a stack with no widget yet is shown as a window
    // of its own.
    column->addLayout(_body, 1);
    // Busy is added first and gets index 0, the content index 1; isBusy() and _follow() rely on
    // these numbers.
    _body->addWidget(busyBox);
    _body->addWidget(_content);

    auto* scroll = new AppScrollArea;
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    connect(&_user, &ControllerBase::stateChanged, this, &SettingsPage::_follow);
    connect(&_config, &ControllerBase::stateChanged, this, &SettingsPage::_follow);
    // The signals report only later changes, so the present state is read once by hand.
    _follow();
}

bool SettingsPage::isBusy() const {
    return _body->currentIndex() == 0;
}

void SettingsPage::_follow() {
    const UserState& user = _user.state();
    // Having no user is still ready: a loaded state without `userInfo` leads to the login entry.
    const bool ready = user.isLoaded && _config.state().has_value();
    if (_account != nullptr) {
        // Later: the change may come from inside the entry's own tap.
        _account->hide();
        // The old entry stays in the layout until it is deleted, but a hidden widget takes no room
        // there.
        _account->deleteLater();
        // Reset at once, so that a return to busy leaves no pointer to an entry about to be
        // deleted.
        _account = nullptr;
    }
    if (!ready) {
        _body->setCurrentIndex(0);
        return;
    }
    // A copy, captured by the tap below, so the entry opens the same profile its label was made
    // from.
    const std::optional<UserInfo> info = user.userInfo;
    const QString label = info && info->email  ? *info->email
                          : info && info->name ? *info->name
                                               : QStringLiteral("Войти");
    // A callback is passed in both cases, so the entry shows its arrow for the login too.
    _account = new AccountButton(label, [this, info] {
        if (!info) {
            _login();
        } else if (RouteStack* stack = RouteStack::of(this)) {
            stack->push(SettingsAccountRoute({*info}));
        }
    });
    // Index 0 keeps a replaced entry above the sections that are already there.
    _contentLayout->insertWidget(0, _account);
    // Built on the first ready state and kept, so later user or config changes do not add them
    // again. The stretch goes in last to hold everything at the top.
    if (_list == nullptr) {
        _list = new SettingsList(_websiteOrigin);
        _contentLayout->addWidget(_list);
        _appearance = new AppearanceSelector;
        _contentLayout->addWidget(_appearance);
        _contentLayout->addStretch(1);
    }
    _body->setCurrentIndex(1);
}

void SettingsPage::_login() {
    RedirectLinks::linkToLogin(_websiteOrigin);
    _oauth.startListen();
    // The pop comes last because it may remove this page, after which its members must not be
    // used.
    if (RouteStack* stack = RouteStack::of(this)) {
        stack->maybePop();
    }
}

} // namespace kavex
