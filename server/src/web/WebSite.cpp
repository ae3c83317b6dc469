// SPDX-License-Identifier: MIT
#include "web/WebSite.h"

#include "app/Ids.h"
#include "app/Log.h"
#include "http/HttpReplies.h"
#include "storage/StorageError.h"
#include "web/FormData.h"
#include "web/WebPages.h"

#include <QCoreApplication>
#include <QFile>
#include <QHttpServer>
#include <QPromise>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

namespace kavex::server {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// Serves the website: sign-in, sign-up, the device list, account removal and a few static files.
// Handlers check the form and its CSRF token first, then either answer at once or queue the slow
// password work on a thread pool. Pool threads hash only; for storage, guards and sessions they
// hop back to the thread of _context and wait there for the result. Sign-in and account removal
// share one verification path and differ in the callback that builds the reply. The destructor
// keeps answering those hops until the pool is empty.
const QByteArray kCsrfCookie = QByteArrayLiteral("kavex_csrf");
const QByteArray kSessionCookie = QByteArrayLiteral("kavex_session");
const QString kAccountPath = QStringLiteral("/account");
// Compared with the raw body, before any decoding.
constexpr qsizetype kMaxFormBody = 16 * 1024;
// Lengths are counted in QString units, so a character outside the basic plane, such as an emoji,
// counts as two.
constexpr qsizetype kMinPassword = 8;
constexpr qsizetype kMaxPassword = 200;
constexpr qsizetype kMaxEmail = 254;
constexpr qsizetype kMaxName = 100;
constexpr int kSessionDays = 30;

// A cheap shape check, no proof that the address exists: one "@" with something on both sides and
// no space. "a@b" passes; "@b", "a@" and "a@b@c" do not. Empty text fails too, because indexOf()
// gives -1.
bool plausibleEmail(const QString& email) {
    const qsizetype at = email.indexOf(u'@');
    return email.size() <= kMaxEmail && at > 0 && at == email.lastIndexOf(u'@') &&
           at < email.size() - 1 && !email.contains(u' ');
}

// The letters UTC stand in quotes in the format so that they are printed and not read as format
// codes.
QString shownTime(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("dd.MM.yyyy HH:mm 'UTC'"));
}

const QString kStaleForm =
    QStringLiteral("Форма устарела или открыта не с этого сайта. Откройте страницу заново.");
const QString kTooLarge = QStringLiteral("Форма слишком велика.");

// What the worker thread found out about a password.
struct PasswordVerdict {
    // Stays false when the account is unknown, so a missing account and a wrong password take the
    // same branch later.
    bool matches = false;
    // Set when the stored digest was weaker than today's and the password matched.
    std::optional<AccountRecord> strengthened;
};

} // namespace

// Registers every route. The handlers capture this, so the server must not pass them requests once
// the object is gone. Handlers that hash passwords return a future; the rest answer directly.
WebSite::WebSite(QHttpServer& http, Repository& repository, const ServerConfig& config,
                 bool secureCookies, Guards& guards)
    : _repository(repository)
    , _config(config)
    , _proxies(TrustedProxies::parse(config.trustedProxies))
    , _secureCookies(secureCookies)
    , _guards(guards)
    , _hasher(config.passwordIterations) {
    // At most half the cores hash at once, which leaves room for the rest of the server, but never
    // fewer than two threads: 8 cores give 4, 2 cores give 2.
    _hashing.setMaxThreadCount(qMax(2, QThread::idealThreadCount() / 2));
    http.route("/", Method::Get | Method::Head,
               [this] { return _html(pages::home(), Status::Ok); });
    http.route("/tos", Method::Get | Method::Head,
               [this] { return _html(pages::terms(), Status::Ok); });
    http.route("/contacts", Method::Get | Method::Head,
               [this](const QHttpServerRequest& request) { return _contacts(request); });
    http.route("/contacts/remove-user", Method::Post,
               [this](const QHttpServerRequest& request) { return _removeAccount(request); });
    http.route("/login", Method::Get | Method::Head,
               [this](const QHttpServerRequest& request) { return _loginPage(request); });
    http.route("/login", Method::Post,
               [this](const QHttpServerRequest& request) { return _signIn(request); });
    http.route("/signup", Method::Post,
               [this](const QHttpServerRequest& request) { return _signUp(request); });
    http.route(kAccountPath, Method::Get | Method::Head,
               [this](const QHttpServerRequest& request) { return _accountPage(request); });
    http.route("/account/sign-out", Method::Post,
               [this](const QHttpServerRequest& request) { return _signOutDevice(request); });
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
        http.route(QStringLiteral("/static/") + file, Method::Get | Method::Head,
                   [file, type = type] {
                       // Read from the resources built into the program, not from the disk. A file
                       // left out of them gives a plain 404.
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

// The key is appended without percent-encoding, so it must consist of characters that may stand in
// a query as they are.
QString WebSite::deepLink(const QString& deviceKey) {
    return QStringLiteral("kavex://auth?userId=") + deviceKey;
}

// Keeps a well-formed token the browser already has, so that forms open in other tabs stay valid;
// a new one is made only when the cookie is absent or malformed. Callers must put the returned
// value into both the page and the cookie.
QString WebSite::_csrfFor(const QHttpServerRequest& request) {
    const QString existing = cookieValue(request, kCsrfCookie);
    return existing.size() == 32 && ids::isValidObjectId(existing) ? existing : ids::random128();
}

// Every HTML page goes out through here to get the same headers. A non-empty csrf also sets the
// cookie that the page's forms are later compared with; pages without a form leave it empty and
// the browser's cookie stays as it was.
QHttpServerResponse WebSite::_html(const QString& html, Status status, const QString& csrf) const {
    QHttpServerResponse response(QByteArrayLiteral("text/html; charset=utf-8"), html.toUtf8(),
                                 status);
    // Allows no scripts and no inline styles, so pages must take their looks from the stylesheet.
    // The kavex: scheme is listed under form-action because the sign-in form's answer redirects to
    // such a link, and browsers may apply the rule to redirects as well.
    response.setHeader("Content-Security-Policy",
                       "default-src 'none'; style-src 'self'; img-src 'self'; font-src 'self'; "
                       "form-action 'self' kavex:; frame-ancestors 'none'; base-uri 'none'");
    response.setHeader("X-Frame-Options", "DENY");
    response.setHeader("Referrer-Policy", "no-referrer");
    if (!csrf.isEmpty()) {
        QByteArray cookie = kCsrfCookie + '=' + csrf.toLatin1() +
                            "; Path=/; HttpOnly; SameSite=Strict; Max-Age=86400";
        // Added only on request, since browsers drop Secure cookies that arrive over plain HTTP,
        // and no form would then be accepted.
        if (_secureCookies) {
            cookie += "; Secure";
        }
        response.setHeader("Set-Cookie", cookie);
    }
    return response;
}

QHttpServerResponse WebSite::_storageTrouble() const {
    return _html(pages::message(QStringLiteral("Ошибка"),
                                QStringLiteral("Хранилище недоступно. Попробуйте позже.")),
                 Status::InternalServerError);
}

QFuture<QHttpServerResponse> WebSite::_ready(QHttpServerResponse response) {
    // Finished at once, so that a refusal never waits in line behind password checks.
    QPromise<QHttpServerResponse> promise;
    // The order matters: a result is added between start and finish, and a promise destroyed
    // unfinished would cancel its future.
    promise.start();
    promise.addResult(std::move(response));
    promise.finish();
    return promise.future();
}

// Counts waiting and running jobs alike. Handlers ask before they call _hash(), which itself
// refuses nothing.
bool WebSite::_hashingFull() const {
    return _hashesQueued.loadAcquire() >= _config.passwordQueueLimit;
}

QHttpServerResponse WebSite::_busy() const {
    QHttpServerResponse response = _html(
        pages::message(QStringLiteral("Сервер занят"),
                       QStringLiteral("Слишком много входов сразу. Попробуйте через минуту.")),
        Status::ServiceUnavailable);
    response.setHeader("Retry-After", "5");
    return response;
}

// Runs work on the pool and gives its response as the future's result. The job is counted here,
// before it gets a thread, so that a backlog shows up in _hashingFull() at once.
QFuture<QHttpServerResponse> WebSite::_hash(std::function<QHttpServerResponse()> work) {
    _hashesQueued.ref();
    return QtConcurrent::run(&_hashing, [this, work = std::move(work)] {
        // Lowers the count when the job ends in whatever way, an exception included; otherwise the
        // lost places would add up until every sign-in was turned away.
        struct Leave {
            QAtomicInt& queued;
            ~Leave() { queued.deref(); }
        } leave{_hashesQueued};
        return work();
    });
}

// Runs work on the thread of _context and returns when it is finished, so callers may capture
// their locals by reference. It must be called from a pool thread: a blocking call from the target
// thread itself would deadlock. During shutdown work is skipped, so callers must cope with nothing
// having been filled in.
void WebSite::_onMain(const std::function<void()>& work) {
    if (_closing.loadAcquire()) {
        return;
    }
    QMetaObject::invokeMethod(&_context, work, Qt::BlockingQueuedConnection);
}

WebSite::~WebSite() {
    // Workers wait for this thread to answer them: answer until they are all done.
    _closing.storeRelease(true);
    // Waits in steps of 10 ms and delivers the posted calls in between. One unlimited wait would
    // hang, because a worker blocked in _onMain() needs this very thread.
    while (!_hashing.waitForDone(10)) {
        QCoreApplication::sendPostedEvents(&_context, QEvent::MetaCall);
    }
}

WebSite::Form WebSite::_trustedForm(const QHttpServerRequest& request) const {
    // Checked before parsing; 16384 bytes still pass, 16385 do not.
    if (request.body().size() > kMaxFormBody) {
        return {FormProblem::TooLarge, {}};
    }
    QMap<QString, QString> form = parseForm(request.body());
    const QByteArray cookie = cookieValue(request, kCsrfCookie).toLatin1();
    const QByteArray token = form.value(QStringLiteral("csrf")).toLatin1();
    // The cookie and the hidden field must hold the same token, which a form on another site
    // cannot arrange because it does not know the cookie. The length check is needed as well: with
    // both missing, two empty values would compare equal.
    if (cookie.size() != 32 || !constantTimeEquals(cookie, token)) {
        return {FormProblem::Stale, {}};
    }
    return {FormProblem::None, std::move(form)};
}

// The caller supplies the page and this adds the matching error and status. The page comes with a
// token and its cookie, so a form on it can be sent again right away.
QHttpServerResponse
WebSite::_formRefused(FormProblem problem, const QString& csrf,
                      const std::function<QString(const QString&)>& page) const {
    if (problem == FormProblem::TooLarge) {
        return _html(page(kTooLarge), Status::PayloadTooLarge, csrf);
    }
    return _html(page(kStaleForm), Status::Forbidden, csrf);
}

QHttpServerResponse WebSite::_loginFormRefused(FormProblem problem, const QString& csrf) const {
    return _formRefused(problem, csrf, [&](const QString& error) {
        // A refused Form carries no fields, so neither the return target nor the typed e-mail can
        // be filled in again.
        return pages::login({csrf, {}, error, {}, {}});
    });
}

QHttpServerResponse WebSite::_loginPage(const QHttpServerRequest& request) const {
    const QString csrf = _csrfFor(request);
    // The value of from goes into the form unchecked and escaped; it is judged only after the
    // sign-in, in _signedIn().
    pages::LoginForm form{csrf, request.query().queryItemValue(QStringLiteral("from")), {}, {}, {}};
    return _html(pages::login(form), Status::Ok, csrf);
}

// Opens a session for an account whose password has been checked or just set. Both callers run it
// on the main thread inside their StorageError handler.
QHttpServerResponse WebSite::_signedIn(const QString& accountId, const QString& from) {
    // from is only compared with one known path and never used as a redirect target. Every other
    // value, an empty one included, leads to the app.
    if (from == kAccountPath) {
        const QString key = _guards.identity.signIn(accountId, QStringLiteral("web"));
        QHttpServerResponse response(Status::SeeOther);
        response.setHeader("Location", kAccountPath.toUtf8());
        // The browser gets the key itself, while _session() looks devices up by its digest.
        // Max-Age is 30 * 86400 = 2592000 seconds, in step with the age limit checked there.
        QByteArray cookie = kSessionCookie + '=' + key.toLatin1() +
                            "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" +
                            QByteArray::number(kSessionDays * 86400);
        if (_secureCookies) {
            cookie += "; Secure";
        }
        response.setHeader("Set-Cookie", cookie);
        return response;
    }
    const QString link = deepLink(_guards.identity.signIn(accountId, QStringLiteral("app")));
    QHttpServerResponse response = _html(pages::signedIn(link), Status::SeeOther);
    response.setHeader("Location", link.toUtf8());
    // The link contains the sign-in key, so the response must not stay in a cache.
    response.setHeader("Cache-Control", "no-store");
    return response;
}

// Runs on a pool thread in three steps: look the account up on the main thread, hash here, then
// report to the guards and build the reply on the main thread. The caller must have had
// signIns.begin() accept the same address and e-mail, as the matching end() is called here. then
// receives the account, or nothing when the password is wrong or the account unknown.
QHttpServerResponse WebSite::_verify(const QString& email, const QString& password,
                                     const QString& address, const Verified& then) {
    std::optional<AccountRecord> account;
    bool storageFailed = false;
    _onMain([&] {
        try {
            // An implausible address skips the lookup but still costs a full hash below, like any
            // unknown one.
            account = plausibleEmail(email) ? _repository.accountByEmail(email) : std::nullopt;
        } catch (const StorageError&) {
            storageFailed = true;
        }
    });
    PasswordVerdict outcome;
    if (!storageFailed) {
        // Longer passwords are refused, but only after the same work as any other.
        const QString bounded = password.left(kMaxPassword);
        // No digest exists to compare with, so the same amount of work is done and its result
        // dropped.
        if (!account) {
            _hasher.spendVerificationTime(bounded);
        } else {
            // The hash comes first and the length test second; swapped, an overlong password would
            // be answered sooner. The test itself is needed because only the first 200 characters
            // were hashed: a longer password beginning with the right one would match.
            outcome.matches = _hasher.verify(*account, bounded) && password.size() <= kMaxPassword;
            // Positive when the stored digest has fewer iterations than configured, say 600000 -
            // 200000 = 400000. A wrong password then costs 200000 + 400000, as much as an unknown
            // address, so the timing does not tell old accounts apart.
            const int missing = _hasher.iterations() - account->passwordIterations;
            if (missing > 0 && outcome.matches) {
                AccountRecord strengthened = *account;
                // Works on a copy with a new salt; storage is not touched until the main thread
                // step below.
                _hasher.setPassword(strengthened, password);
                outcome.strengthened = strengthened;
            } else if (missing > 0) {
                _hasher.spendIterations(bounded, missing);
            }
        }
    }
    std::optional<QHttpServerResponse> reply;
    _onMain([&] {
        // Comes before every branch, so that the attempt is closed whatever the outcome, a storage
        // failure included.
        _guards.signIns.end(address, email);
        try {
            if (storageFailed) {
                // Counts neither as a failed nor as a successful sign-in, since the password was
                // never checked.
                reply = _storageTrouble();
            } else if (!outcome.matches) {
                _guards.signIns.failed(address, email);
                log::info(QStringLiteral("web.signin"), {{QStringLiteral("ok"), false}});
                reply = then(std::nullopt);
            } else {
                _guards.signIns.succeeded(email);
                if (outcome.strengthened) {
                    const AccountRecord& fresh = *outcome.strengthened;
                    _repository.setPassword(fresh.id, fresh.passwordHash, fresh.passwordSalt,
                                            fresh.passwordIterations);
                    log::info(QStringLiteral("web.password-strengthened"));
                }
                log::info(QStringLiteral("web.signin"), {{QStringLiteral("ok"), true}});
                // Called inside the try, so a StorageError thrown while signing in or removing the
                // account becomes the storage error page too.
                reply = then(account);
            }
        } catch (const StorageError&) {
            reply = _storageTrouble();
        }
    });
    // Empty only when the main thread step was skipped because the site is shutting down.
    return reply ? std::move(*reply) : QHttpServerResponse(Status::ServiceUnavailable);
}

// Copies everything it needs out of the request before queueing, so the job holds no reference to
// it.
QFuture<QHttpServerResponse> WebSite::_signIn(const QHttpServerRequest& request) {
    const Form form = _trustedForm(request);
    const QString csrf = _csrfFor(request);
    if (form.problem != FormProblem::None) {
        return _ready(_loginFormRefused(form.problem, csrf));
    }
    const QString email = form.fields.value(QStringLiteral("email")).trimmed();
    const QString password = form.fields.value(QStringLiteral("password"));
    const QString from = form.fields.value(QStringLiteral("from"));
    const QString address = _proxies.clientOf(request).toString();
    // Asked before begin(): an attempt begun and then turned away here would never reach the end()
    // in _verify().
    if (_hashingFull()) {
        return _ready(_busy());
    }
    // A positive result is the number of seconds to wait, and the attempt has not begun, so no
    // end() follows. It goes to the user both in the text and as Retry-After.
    if (const int wait = _guards.signIns.begin(address, email); wait > 0) {
        QHttpServerResponse response = _html(
            pages::login(
                {csrf,
                 from,
                 QStringLiteral("Слишком много попыток входа. Попробуйте через %1 с.").arg(wait),
                 email,
                 {}}),
            Status::TooManyRequests, csrf);
        response.setHeader("Retry-After", QByteArray::number(wait));
        return _ready(std::move(response));
    }
    return _hash([this, csrf, from, email, password, address] {
        return _verify(
            email, password, address,
            [this, csrf, from, email](const std::optional<AccountRecord>& account) {
                if (!account) {
                    // One text for an unknown address and a wrong password, so the answer does not
                    // reveal which addresses have accounts.
                    return _html(
                        pages::login(
                            {csrf, from, QStringLiteral("Неверный e-mail или пароль."), email, {}}),
                        Status::Unauthorized, csrf);
                }
                return _signedIn(account->id, from);
            });
    });
}

// Checks the fields on the server whatever the browser enforced, then hashes on the pool and
// creates the account on the main thread. A new user is signed in straight away, by the same path
// as an existing one.
QFuture<QHttpServerResponse> WebSite::_signUp(const QHttpServerRequest& request) {
    const Form form = _trustedForm(request);
    const QString csrf = _csrfFor(request);
    if (form.problem != FormProblem::None) {
        return _ready(_loginFormRefused(form.problem, csrf));
    }
    const QString email = form.fields.value(QStringLiteral("email")).trimmed();
    // Also collapses inner whitespace, so "  Ann   Lee " is stored as "Ann Lee" and a name of
    // blanks counts as empty.
    const QString name = form.fields.value(QStringLiteral("name")).simplified();
    const QString password = form.fields.value(QStringLiteral("password"));
    const QString from = form.fields.value(QStringLiteral("from"));
    QString problem;
    if (!plausibleEmail(email)) {
        problem = QStringLiteral("Укажите настоящий e-mail.");
    } else if (name.isEmpty() || name.size() > kMaxName) {
        problem = QStringLiteral("Укажите имя длиной до 100 знаков.");
    } else if (password.size() < kMinPassword || password.size() > kMaxPassword) {
        problem = QStringLiteral("Пароль должен быть длиной от 8 до 200 знаков.");
    }
    if (!problem.isEmpty()) {
        return _ready(
            _html(pages::login({csrf, from, problem, {}, name}), Status::BadRequest, csrf));
    }
    if (_hashingFull()) {
        return _ready(_busy());
    }
    const PasswordHasher hasher = _hasher;
    return _hash([this, hasher, email, name, password, csrf, from] {
        // The empty hash and salt and the count of 0 are placeholders; setPassword() fills all
        // three before the record is stored.
        AccountRecord account{ids::random128(), email, name, {}, {}, 0};
        hasher.setPassword(account, password);
        std::optional<QHttpServerResponse> reply;
        _onMain([&] {
            try {
                // Whether the address is taken is decided by the insert itself, not by an earlier
                // lookup, which another sign-up could overtake while this one hashes.
                if (!_repository.createAccount(account)) {
                    reply = _html(
                        pages::login({csrf,
                                      from,
                                      QStringLiteral("Этот e-mail уже зарегистрирован. Войдите."),
                                      email,
                                      {}}),
                        Status::Conflict, csrf);
                    return;
                }
                log::info(QStringLiteral("web.signup"));
                reply = _signedIn(account.id, from);
            } catch (const StorageError&) {
                reply = _storageTrouble();
            }
        });
        return reply ? std::move(*reply) : QHttpServerResponse(Status::ServiceUnavailable);
    });
}

// One address serves two pages. Only the removal page has a form, so only it gets a token and its
// cookie.
QHttpServerResponse WebSite::_contacts(const QHttpServerRequest& request) const {
    if (request.query().queryItemValue(QStringLiteral("topic")) == QLatin1String("remove-user")) {
        const QString csrf = _csrfFor(request);
        return _html(pages::removeAccount(csrf, {}), Status::Ok, csrf);
    }
    return _html(pages::contacts(_config.supportEmail), Status::Ok);
}

QFuture<QHttpServerResponse> WebSite::_removeAccount(const QHttpServerRequest& request) {
    const Form form = _trustedForm(request);
    const QString csrf = _csrfFor(request);
    if (form.problem != FormProblem::None) {
        return _ready(_formRefused(form.problem, csrf, [&](const QString& error) {
            return pages::removeAccount(csrf, error);
        }));
    }
    // Refused before the password is looked at, so a forgotten tick costs no hash and does not
    // count as an attempt.
    if (form.fields.value(QStringLiteral("confirm")) != QLatin1String("yes")) {
        return _ready(_html(pages::removeAccount(csrf, QStringLiteral("Подтвердите удаление.")),
                            Status::BadRequest, csrf));
    }
    const QString email = form.fields.value(QStringLiteral("email")).trimmed();
    const QString password = form.fields.value(QStringLiteral("password"));
    const QString address = _proxies.clientOf(request).toString();
    if (_hashingFull()) {
        return _ready(_busy());
    }
    // The same guard as for signing in, so guesses made through this form count together with
    // those made on the login page.
    if (const int wait = _guards.signIns.begin(address, email); wait > 0) {
        QHttpServerResponse response = _html(
            pages::removeAccount(
                csrf, QStringLiteral("Слишком много попыток. Попробуйте через %1 с.").arg(wait)),
            Status::TooManyRequests, csrf);
        response.setHeader("Retry-After", QByteArray::number(wait));
        return _ready(std::move(response));
    }
    return _hash([this, csrf, email, password, address] {
        return _verify(
            email, password, address, [this, csrf](const std::optional<AccountRecord>& account) {
                if (!account) {
                    return _html(
                        pages::removeAccount(csrf, QStringLiteral("Неверный e-mail или пароль.")),
                        Status::Unauthorized, csrf);
                }
                // Reached only with a matching password, on the main thread; if it throws,
                // _verify() answers with the storage error page and no removal is logged.
                _repository.removeAccount(account->id);
                log::info(QStringLiteral("web.account-removed"));
                return _html(pages::accountRemoved(), Status::Ok);
            });
    });
}

// Finds the browser's session from its cookie, or nothing if it has none. Storage errors pass
// through to the caller, so it belongs inside a try.
std::optional<DeviceRecord> WebSite::_session(const QHttpServerRequest& request) {
    const QString key = cookieValue(request, kSessionCookie);
    // Malformed keys are dropped before they cost a digest and a query.
    if (key.size() != 32 || !ids::isValidObjectId(key)) {
        return std::nullopt;
    }
    std::optional<DeviceRecord> device = _repository.deviceByKey(UserIdentity::keyDigest(key));
    // A key issued to the app is not accepted as a browser session. Age counts from the sign-in,
    // not from the last visit, so use does not prolong it: a day difference of 30 still passes, 31
    // does not.
    if (!device || device->kind != QLatin1String("web") ||
        device->createdAt.daysTo(QDateTime::currentDateTimeUtc()) > kSessionDays) {
        return std::nullopt;
    }
    return device;
}

QHttpServerResponse WebSite::_accountPage(const QHttpServerRequest& request) {
    const QString csrf = _csrfFor(request);
    try {
        const std::optional<DeviceRecord> session = _session(request);
        const std::optional<AccountRecord> account =
            session ? _repository.account(session->accountId) : std::nullopt;
        if (!account) {
            // Also covers a session whose account is gone. The form carries the account path as
            // its return target, so a sign-in from here leads back to this page and not to the
            // app.
            return _html(pages::login({csrf, kAccountPath, {}, {}, {}}), Status::Ok, csrf);
        }
        pages::AccountView view{csrf, account->name, account->email, {}};
        for (const DeviceRecord& device : _repository.devicesOf(account->id)) {
            // The device whose id equals the session's is marked as this browser.
            view.devices.append({device.id, device.kind, shownTime(device.createdAt),
                                 shownTime(device.lastSeenAt), device.id == session->id});
        }
        return _html(pages::account(view), Status::Ok, csrf);
    } catch (const StorageError&) {
        return _storageTrouble();
    }
}

// Answers directly without a future, as no password is hashed here.
QHttpServerResponse WebSite::_signOutDevice(const QHttpServerRequest& request) {
    const Form form = _trustedForm(request);
    const QString csrf = _csrfFor(request);
    if (form.problem != FormProblem::None) {
        return _formRefused(form.problem, csrf, [&](const QString& error) {
            return pages::message(QStringLiteral("Ошибка"), error);
        });
    }
    try {
        const std::optional<DeviceRecord> session = _session(request);
        if (!session) {
            return _html(pages::login({csrf, kAccountPath, {}, {}, {}}), Status::Unauthorized,
                         csrf);
        }
        const QString device = form.fields.value(QStringLiteral("device"));
        // The account id comes from the session and only the device id from the form, so the two
        // are matched in storage; no match gives 404.
        if (!_repository.removeDevice(session->accountId, device)) {
            return _html(
                pages::message(QStringLiteral("Ошибка"), QStringLiteral("Такого устройства нет.")),
                Status::NotFound);
        }
        log::info(QStringLiteral("web.device-signed-out"));
        // See Other makes the browser load the list anew with GET, so a reload does not post the
        // form again. If the device was this browser, that page finds no session and shows the
        // login form.
        QHttpServerResponse response(Status::SeeOther);
        response.setHeader("Location", kAccountPath.toUtf8());
        return response;
    } catch (const StorageError&) {
        return _storageTrouble();
    }
}

} // namespace kavex::server
