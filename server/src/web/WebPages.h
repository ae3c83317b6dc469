// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

namespace kavex::server::pages {

// The website's pages as HTML, in Russian, styled by /static/style.css. Every text that
// comes from outside is escaped here.

struct LoginForm {
    QString csrf;
    QString from;
    QString error;
    QString email;
    QString name;
};

struct DeviceLine {
    QString id;
    QString kind; // "app" or "web"
    QString createdAt;
    QString lastSeenAt;
    bool current = false;
};

struct AccountView {
    QString csrf;
    QString name;
    QString email;
    QList<DeviceLine> devices;
};

[[nodiscard]] QString home();
[[nodiscard]] QString account(const AccountView& view);
[[nodiscard]] QString terms();
[[nodiscard]] QString contacts(const QString& supportEmail);
[[nodiscard]] QString login(const LoginForm& form);
[[nodiscard]] QString signedIn(const QString& deepLink);
[[nodiscard]] QString removeAccount(const QString& csrf, const QString& error);
[[nodiscard]] QString accountRemoved();
[[nodiscard]] QString message(const QString& title, const QString& text);

} // namespace kavex::server::pages
