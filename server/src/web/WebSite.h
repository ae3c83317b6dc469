// SPDX-License-Identifier: MIT
#pragma once

#include "app/ServerConfig.h"
#include "storage/Repository.h"
#include "web/PasswordHasher.h"

#include <QHttpServerResponse>

class QHttpServer;
class QHttpServerRequest;

namespace kavex::server {

// The small website the app links to: "/", "/tos", "/contacts", sign-in and sign-up at
// "/login" (ending in the app's deep link), and account removal at
// "/contacts?topic=remove-user". Forms carry a token that must match a cookie of the
// same browser, so another site cannot post them.
class WebSite {
public:
    WebSite(QHttpServer& http, Repository& repository, const ServerConfig& config,
            bool secureCookies, PasswordHasher hasher = PasswordHasher());

    [[nodiscard]] static QString deepLink(const QString& accountId);

private:
    QHttpServerResponse _html(const QString& html, QHttpServerResponse::StatusCode status,
                              const QString& csrf = {}) const;
    QHttpServerResponse _loginPage(const QHttpServerRequest& request) const;
    QHttpServerResponse _signIn(const QHttpServerRequest& request);
    QHttpServerResponse _signUp(const QHttpServerRequest& request);
    QHttpServerResponse _contacts(const QHttpServerRequest& request) const;
    QHttpServerResponse _removeAccount(const QHttpServerRequest& request);
    QHttpServerResponse _signedIn(const QString& accountId) const;
    // The form's fields when its token matches the cookie; nullopt otherwise.
    [[nodiscard]] std::optional<QMap<QString, QString>>
    _trustedForm(const QHttpServerRequest& request) const;
    [[nodiscard]] static QString _csrfFor(const QHttpServerRequest& request);
    // The account when the address and password match it; unknown addresses take as long.
    [[nodiscard]] std::optional<AccountRecord> _verifiedAccount(const QString& email,
                                                                const QString& password) const;

    Repository& _repository;
    const ServerConfig& _config;
    bool _secureCookies;
    PasswordHasher _hasher;
};

} // namespace kavex::server
