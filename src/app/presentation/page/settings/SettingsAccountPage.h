// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/UserInfo.h"

#include <QWidget>

namespace kavex {

class AccountButton;
class CustomButton;
class SettingsHeader;

// Who is signed in, with signing out and the request to delete the account. Shows the
// profile it was opened with, not later changes.
class SettingsAccountPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPadding = 16;
    static constexpr int kSpacing = 16;

    SettingsAccountPage(UserInfo userInfo, QString websiteOrigin, QWidget* parent = nullptr);

    [[nodiscard]] AccountButton* accountButton() const { return _account; }
    [[nodiscard]] CustomButton* logOutButton() const { return _logOut; }
    [[nodiscard]] CustomButton* removeAccountButton() const { return _removeAccount; }
    [[nodiscard]] SettingsHeader* header() const { return _header; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsHeader* _header;
    AccountButton* _account;
    CustomButton* _logOut;
    CustomButton* _removeAccount;
};

} // namespace kavex
