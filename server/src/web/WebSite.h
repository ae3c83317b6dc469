// SPDX-License-Identifier: MIT
#pragma once

#include "app/ServerConfig.h"
#include "guard/Guards.h"
#include "http/TrustedProxies.h"
#include "storage/Repository.h"
#include "web/PasswordHasher.h"

#include <QFuture>
#include <QHttpServerResponse>
#include <QObject>
#include <QThreadPool>

#include <functional>

class QHttpServer;
class QHttpServerRequest;

namespace kavex::server {

// The small website the app links to: "/", "/tos", "/contacts", sign-in and sign-up at
// "/login" (ending in the app's deep link, which carries a new device key), the account
// page "/account" with the signed-in devices, and account removal at
// "/contacts?topic=remove-user". Forms carry a token that must match a cookie of the
// same browser, so another site cannot post them. Passwords are checked on worker
// threads: a sign-in never holds up other answers.
class WebSite {
public:
    WebSite(QHttpServer& http, Repository& repository, const ServerConfig& config,
            bool secureCookies, Guards& guards);
    ~WebSite();
    WebSite(const WebSite&) = delete;
    WebSite& operator=(const WebSite&) = delete;

    [[nodiscard]] static QString deepLink(const QString& deviceKey);

private:
    enum class FormProblem { None, TooLarge, Stale };
    struct Form {
        FormProblem problem = FormProblem::None;
        QMap<QString, QString> fields;
    };
    // What a password check found: the account when it matched.
    using Verified = std::function<QHttpServerResponse(const std::optional<AccountRecord>&)>;

    QHttpServerResponse _html(const QString& html, QHttpServerResponse::StatusCode status,
                              const QString& csrf = {}) const;
    QHttpServerResponse _loginPage(const QHttpServerRequest& request) const;
    QFuture<QHttpServerResponse> _signIn(const QHttpServerRequest& request);
    QFuture<QHttpServerResponse> _signUp(const QHttpServerRequest& request);
    QHttpServerResponse _contacts(const QHttpServerRequest& request) const;
    QFuture<QHttpServerResponse> _removeAccount(const QHttpServerRequest& request);
    QHttpServerResponse _accountPage(const QHttpServerRequest& request);
    QHttpServerResponse _signOutDevice(const QHttpServerRequest& request);
    // The deep link into the app, or the account page when that is where the user came from.
    QHttpServerResponse _signedIn(const QString& accountId, const QString& from);
    [[nodiscard]] Form _trustedForm(const QHttpServerRequest& request) const;
    QHttpServerResponse _formRefused(FormProblem problem, const QString& csrf,
                                     const std::function<QString(const QString&)>& page) const;
    // The sign-in and sign-up forms refused: the login page again, with the reason.
    QHttpServerResponse _loginFormRefused(FormProblem problem, const QString& csrf) const;
    [[nodiscard]] static QString _csrfFor(const QHttpServerRequest& request);
    // The account of the browser's session cookie.
    [[nodiscard]] std::optional<DeviceRecord> _session(const QHttpServerRequest& request);
    // Runs on a worker thread: checks the password, counts the outcome for the sign-in
    // throttle and hands it to then on the server's thread. Unknown addresses and every
    // password length take as long as a wrong password; a digest weaker than today's is
    // made anew on success.
    QHttpServerResponse _verify(const QString& email, const QString& password,
                                const QString& address, const Verified& then);
    // Runs work on the server's thread and waits for it (from a worker thread only).
    void _onMain(const std::function<void()>& work);
    QFuture<QHttpServerResponse> _ready(QHttpServerResponse response);
    // Password checks wait in a bounded line: beyond it a form is refused as busy.
    [[nodiscard]] bool _hashingFull() const;
    QHttpServerResponse _busy() const;
    QFuture<QHttpServerResponse> _hash(std::function<QHttpServerResponse()> work);
    QHttpServerResponse _storageTrouble() const;

    Repository& _repository;
    const ServerConfig& _config;
    TrustedProxies _proxies;
    bool _secureCookies;
    Guards& _guards;
    PasswordHasher _hasher;
    QThreadPool _hashing;
    QAtomicInt _hashesQueued = 0;
    QAtomicInteger<bool> _closing = false;
    // Continuations of password checks run on this object's thread.
    QObject _context;
};

} // namespace kavex::server
