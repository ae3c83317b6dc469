// SPDX-License-Identifier: MIT
#include "web/WebSite.h"

#include "app/Ids.h"
#include "app/Log.h"
#include "storage/StorageError.h"
#include "web/FormData.h"
#include "web/WebPages.h"

#include <QFile>
#include <QHttpServer>
#include <QUrlQuery>

namespace kavex::server {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

const QByteArray kCsrfCookie = QByteArrayLiteral("kavex_csrf");
constexpr qsizetype kMaxFormBody = 16 * 1024;
constexpr qsizetype kMinPassword = 8;
constexpr qsizetype kMaxPassword = 200;
constexpr qsizetype kMaxEmail = 254;
constexpr qsizetype kMaxName = 100;

bool plausibleEmail(const QString& email) {
    const qsizetype at = email.indexOf(u'@');
    return email.size() <= kMaxEmail && at > 0 && at == email.lastIndexOf(u'@') &&
           at < email.size() - 1 && !email.contains(u' ');
}

const QString kStaleForm =
    QStringLiteral("Форма устарела или открыта не с этого сайта. Откройте страницу заново.");

} // namespace

WebSite::WebSite(QHttpServer& http, Repository& repository, const ServerConfig& config,
                 bool secureCookies, PasswordHasher hasher)
    : _repository(repository)
    , _config(config)
    , _secureCookies(secureCookies)
    , _hasher(hasher) {
    http.route("/", Method::Get, [this] { return _html(pages::home(), Status::Ok); });
    http.route("/tos", Method::Get, [this] { return _html(pages::terms(), Status::Ok); });
    http.route("/contacts", Method::Get,
               [this](const QHttpServerRequest& request) { return _contacts(request); });
    http.route("/contacts/remove-user", Method::Post,
               [this](const QHttpServerRequest& request) { return _removeAccount(request); });
    http.route("/login", Method::Get,
               [this](const QHttpServerRequest& request) { return _loginPage(request); });
    http.route("/login", Method::Post,
               [this](const QHttpServerRequest& request) { return _signIn(request); });
    http.route("/signup", Method::Post,
               [this](const QHttpServerRequest& request) { return _signUp(request); });
    // Only these files, by exact name: nothing of the request reaches a path.
    static const std::pair<const char*, QByteArray> kStatic[] = {
        {"style.css", QByteArrayLiteral("text/css; charset=utf-8")},
        {"logo.svg", QByteArrayLiteral("image/svg+xml")},
        {"onest-latin-400.woff2", QByteArrayLiteral("font/woff2")},
        {"onest-latin-600.woff2", QByteArrayLiteral("font/woff2")},
        {"onest-latin-700.woff2", QByteArrayLiteral("font/woff2")},
        {"onest-cyrillic-400.woff2", QByteArrayLiteral("font/woff2")},
        {"onest-cyrillic-600.woff2", QByteArrayLiteral("font/woff2")},
        {"onest-cyrillic-700.woff2", QByteArrayLiteral("font/woff2")},
    };
    for (const auto& [name, type] : kStatic) {
        const QString file = QString::fromLatin1(name);
        http.route(QStringLiteral("/static/") + file, Method::Get, [file, type = type] {
            QFile resource(QStringLiteral(":/web/") + file);
            if (!resource.open(QIODevice::ReadOnly)) {
                return QHttpServerResponse(Status::NotFound);
            }
            QHttpServerResponse response(type, resource.readAll());
            response.setHeader("Cache-Control", "public, max-age=3600");
            return response;
        });
    }
}

QString WebSite::deepLink(const QString& accountId) {
    return QStringLiteral("kavex://auth?userId=") + accountId;
}

QString WebSite::_csrfFor(const QHttpServerRequest& request) {
    const QString existing = cookieValue(request, kCsrfCookie);
    return existing.size() == 32 && ids::isValidObjectId(existing) ? existing : ids::random128();
}

QHttpServerResponse WebSite::_html(const QString& html, Status status, const QString& csrf) const {
    QHttpServerResponse response(QByteArrayLiteral("text/html; charset=utf-8"), html.toUtf8(),
                                 status);
    response.setHeader("Content-Security-Policy",
                       "default-src 'none'; style-src 'self'; img-src 'self'; font-src 'self'; "
                       "form-action 'self' kavex:; frame-ancestors 'none'; base-uri 'none'");
    response.setHeader("X-Frame-Options", "DENY");
    response.setHeader("Referrer-Policy", "no-referrer");
    if (!csrf.isEmpty()) {
        QByteArray cookie = kCsrfCookie + '=' + csrf.toLatin1() +
                            "; Path=/; HttpOnly; SameSite=Strict; Max-Age=86400";
        if (_secureCookies) {
            cookie += "; Secure";
        }
        response.setHeader("Set-Cookie", cookie);
    }
    return response;
}

std::optional<QMap<QString, QString>>
WebSite::_trustedForm(const QHttpServerRequest& request) const {
    if (request.body().size() > kMaxFormBody) {
        return std::nullopt;
    }
    QMap<QString, QString> form = parseForm(request.body());
    const QByteArray cookie = cookieValue(request, kCsrfCookie).toLatin1();
    const QByteArray token = form.value(QStringLiteral("csrf")).toLatin1();
    if (cookie.size() != 32 || !constantTimeEquals(cookie, token)) {
        return std::nullopt;
    }
    return form;
}

QHttpServerResponse WebSite::_loginPage(const QHttpServerRequest& request) const {
    const QString csrf = _csrfFor(request);
    pages::LoginForm form{csrf, request.query().queryItemValue(QStringLiteral("from")), {}, {}, {}};
    return _html(pages::login(form), Status::Ok, csrf);
}

QHttpServerResponse WebSite::_signedIn(const QString& accountId) const {
    const QString link = deepLink(accountId);
    QHttpServerResponse response = _html(pages::signedIn(link), Status::SeeOther);
    response.setHeader("Location", link.toUtf8());
    response.setHeader("Cache-Control", "no-store");
    return response;
}

QHttpServerResponse WebSite::_signIn(const QHttpServerRequest& request) {
    const std::optional<QMap<QString, QString>> form = _trustedForm(request);
    const QString csrf = _csrfFor(request);
    if (!form) {
        return _html(pages::login({csrf, {}, kStaleForm, {}, {}}), Status::Forbidden, csrf);
    }
    const QString email = form->value(QStringLiteral("email")).trimmed();
    const QString password = form->value(QStringLiteral("password"));
    const QString from = form->value(QStringLiteral("from"));
    try {
        const std::optional<AccountRecord> account = _verifiedAccount(email, password);
        if (!account) {
            log::info(QStringLiteral("web.signin"), {{QStringLiteral("ok"), false}});
            return _html(
                pages::login(
                    {csrf, from, QStringLiteral("Неверный e-mail или пароль."), email, {}}),
                Status::Unauthorized, csrf);
        }
        log::info(QStringLiteral("web.signin"), {{QStringLiteral("ok"), true}});
        return _signedIn(account->id);
    } catch (const StorageError&) {
        return _html(pages::message(QStringLiteral("Ошибка"),
                                    QStringLiteral("Хранилище недоступно. Попробуйте позже.")),
                     Status::InternalServerError);
    }
}

std::optional<AccountRecord> WebSite::_verifiedAccount(const QString& email,
                                                       const QString& password) const {
    const std::optional<AccountRecord> account =
        plausibleEmail(email) ? _repository.accountByEmail(email) : std::nullopt;
    // An unknown address costs as long as a wrong password: the time tells nothing.
    if (!account) {
        _hasher.spendVerificationTime(password.left(kMaxPassword));
        return std::nullopt;
    }
    if (password.size() > kMaxPassword || !_hasher.verify(*account, password)) {
        return std::nullopt;
    }
    return account;
}

QHttpServerResponse WebSite::_signUp(const QHttpServerRequest& request) {
    const std::optional<QMap<QString, QString>> form = _trustedForm(request);
    const QString csrf = _csrfFor(request);
    if (!form) {
        return _html(pages::login({csrf, {}, kStaleForm, {}, {}}), Status::Forbidden, csrf);
    }
    const QString email = form->value(QStringLiteral("email")).trimmed();
    const QString name = form->value(QStringLiteral("name")).simplified();
    const QString password = form->value(QStringLiteral("password"));
    const QString from = form->value(QStringLiteral("from"));
    QString problem;
    if (!plausibleEmail(email)) {
        problem = QStringLiteral("Укажите настоящий e-mail.");
    } else if (name.isEmpty() || name.size() > kMaxName) {
        problem = QStringLiteral("Укажите имя длиной до 100 знаков.");
    } else if (password.size() < kMinPassword || password.size() > kMaxPassword) {
        problem = QStringLiteral("Пароль должен быть длиной от 8 до 200 знаков.");
    }
    if (!problem.isEmpty()) {
        return _html(pages::login({csrf, from, problem, {}, name}), Status::BadRequest, csrf);
    }
    AccountRecord account{ids::random128(), email, name, {}, {}, 0};
    _hasher.setPassword(account, password);
    try {
        if (!_repository.createAccount(account)) {
            return _html(pages::login({csrf,
                                       from,
                                       QStringLiteral("Этот e-mail уже зарегистрирован. Войдите."),
                                       email,
                                       {}}),
                         Status::Conflict, csrf);
        }
    } catch (const StorageError&) {
        return _html(pages::message(QStringLiteral("Ошибка"),
                                    QStringLiteral("Хранилище недоступно. Попробуйте позже.")),
                     Status::InternalServerError);
    }
    log::info(QStringLiteral("web.signup"));
    return _signedIn(account.id);
}

QHttpServerResponse WebSite::_contacts(const QHttpServerRequest& request) const {
    if (request.query().queryItemValue(QStringLiteral("topic")) == QLatin1String("remove-user")) {
        const QString csrf = _csrfFor(request);
        return _html(pages::removeAccount(csrf, {}), Status::Ok, csrf);
    }
    return _html(pages::contacts(_config.supportEmail), Status::Ok);
}

QHttpServerResponse WebSite::_removeAccount(const QHttpServerRequest& request) {
    const std::optional<QMap<QString, QString>> form = _trustedForm(request);
    const QString csrf = _csrfFor(request);
    if (!form) {
        return _html(pages::removeAccount(csrf, kStaleForm), Status::Forbidden, csrf);
    }
    if (form->value(QStringLiteral("confirm")) != QLatin1String("yes")) {
        return _html(pages::removeAccount(csrf, QStringLiteral("Подтвердите удаление.")),
                     Status::BadRequest, csrf);
    }
    const QString email = form->value(QStringLiteral("email")).trimmed();
    const QString password = form->value(QStringLiteral("password"));
    try {
        const std::optional<AccountRecord> account = _verifiedAccount(email, password);
        if (!account) {
            return _html(pages::removeAccount(csrf, QStringLiteral("Неверный e-mail или пароль.")),
                         Status::Unauthorized, csrf);
        }
        _repository.removeAccount(account->id);
    } catch (const StorageError&) {
        return _html(pages::message(QStringLiteral("Ошибка"),
                                    QStringLiteral("Хранилище недоступно. Попробуйте позже.")),
                     Status::InternalServerError);
    }
    log::info(QStringLiteral("web.account-removed"));
    return _html(pages::accountRemoved(), Status::Ok);
}

} // namespace kavex::server
