// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QStackedLayout;
class QVBoxLayout;

namespace kavex {

class AccountButton;
class ConfigCubit;
class CustomProgressIndicator;
class OAuthCubit;
class SettingsHeader;
class SettingsList;
class AppearanceSelector;
class UserCubit;

// The first page of the settings card: the account entry and the website links, behind a
// busy indicator until both the profile and the remote configuration have arrived.
class SettingsPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPadding = 16;
    static constexpr int kSpacing = 16;

    SettingsPage(UserCubit& user, ConfigCubit& config, OAuthCubit& oauth, QString websiteOrigin,
                 QWidget* parent = nullptr);

    [[nodiscard]] bool isBusy() const;
    [[nodiscard]] CustomProgressIndicator* busyIndicator() const { return _busy; }
    // Null while busy.
    [[nodiscard]] AccountButton* accountButton() const { return _account; }
    [[nodiscard]] SettingsList* settingsList() const { return _list; }
    [[nodiscard]] AppearanceSelector* appearanceSelector() const { return _appearance; }
    [[nodiscard]] SettingsHeader* header() const { return _header; }

private:
    void _follow();
    void _login();

    UserCubit& _user;
    ConfigCubit& _config;
    OAuthCubit& _oauth;
    QString _websiteOrigin;
    SettingsHeader* _header;
    CustomProgressIndicator* _busy;
    QWidget* _content;
    QVBoxLayout* _contentLayout;
    QStackedLayout* _body;
    AccountButton* _account = nullptr;
    SettingsList* _list = nullptr;
    AppearanceSelector* _appearance = nullptr;
};

} // namespace kavex
