// SPDX-License-Identifier: MIT
// The website: sign-up and sign-in ending in the app's deep link, forms that only this
// site can post, account removal, and the information pages.
#include "ServerFixture.h"
#include "app/UserIdentity.h"
#include "web/PasswordHasher.h"

#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace kavex::server;
using namespace kavex::server::testing;

namespace {

// Tests the website with real HTTP requests to a server fixture that is built anew for each test.
// A typical test gets a page, takes the form token from its markup and posts the token back
// through the same network manager, whose cookie jar holds the matching cookie. Successful
// sign-ins are read from the redirect's Location header, and the key found there is tried on
// /get_info. Where a page can't show the effect, the tests look into the server's repository
// directly. Tests that need other limits replace the fixture before their first request.
QByteArray form(const QList<QPair<QString, QString>>& fields) {
    QUrlQuery query;
    for (const auto& [name, value] : fields) {
        // QUrlQuery leaves a plus sign as it is, and a form decoder reads that as a space, so
        // values are percent-encoded first. Names go in unencoded and must stay plain ASCII.
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    return query.query(QUrl::FullyEncoded).toLatin1();
}

QString csrfOf(const HttpResult& page) {
    // Relies on the name attribute standing directly before the value in the markup. A page
    // without such a field gives an empty string, not an error.
    static const QRegularExpression field(QStringLiteral("name=\"csrf\" value=\"([0-9a-f]+)\""));
    return field.match(QString::fromUtf8(page.body)).captured(1);
}

// The account id the app would take from the deep link, as the app reads it.
QString deepLinkUserId(const HttpResult& reply) {
    // The match ends at the first character that is not a letter or digit, so further query
    // parameters are left out. A reply without a Location gives an empty string.
    static const QRegularExpression userId(QStringLiteral("userId=([a-zA-Z0-9]+)"));
    return userId.match(QString::fromUtf8(reply.header("Location"))).captured(1);
}

} // namespace

class TestServerWebsite : public QObject {
    Q_OBJECT

private slots:
    void init() {
        _fixture = std::make_unique<ServerFixture>();
        // A new manager means an empty cookie jar, so no token or session passes from one test to
        // the next.
        _network = std::make_unique<QNetworkAccessManager>();
    }
    void cleanup() {
        // The client goes first, so its connections are closed before the server they lead to.
        _network.reset();
        _fixture.reset();
    }

    void signUpThenSignInHandTheAccountToTheApp() {
        const HttpResult page = get("/login?from=/app/link&utm_source=Mobile_app&utm_medium=click"
                                    "&utm_campaign=login");
        QCOMPARE(page.status, 200);
        const QByteArray cookie = page.header("Set-Cookie");
        QVERIFY(cookie.contains("HttpOnly"));
        QVERIFY(cookie.contains("SameSite=Strict"));
        const QString csrf = csrfOf(page);
        QCOMPARE(csrf.size(), 32);

        const HttpResult signedUp = post("/signup", {{"csrf", csrf},
                                                     {"from", "/app/link"},
                                                     {"name", "Анна"},
                                                     {"email", "anna@example.org"},
                                                     {"password", "correct horse"}});
        QCOMPARE(signedUp.status, 303);
        // The reply is a redirect to the app's own scheme, so the test reads the header; there is
        // no page behind it to fetch.
        QVERIFY(signedUp.header("Location").startsWith("kavex://auth?userId="));
        const QString accountId = deepLinkUserId(signedUp);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(accountId).hasMatch());

        // The key from the link is enough by itself to read the profile, with no cookie involved
        // in the app's request.
        const HttpResult profile =
            get("/get_info?userId=" + accountId + "&sourceType=mac&initial=1");
        QCOMPARE(profile.status, 200);
        QCOMPARE(profile.json().value("email").toString(), QStringLiteral("anna@example.org"));
        QCOMPARE(profile.json().value("name").toString(), QStringLiteral("Анна"));

        // Posted with the token of the first page, which stays good over several forms. The
        // capitals show that addresses are matched without regard to case.
        const HttpResult signedIn =
            post("/login",
                 {{"csrf", csrf}, {"email", "ANNA@example.org"}, {"password", "correct horse"}});
        QCOMPARE(signedIn.status, 303);
        // Every sign-in hands out a device key of its own; the account id never leaves.
        const QString secondKey = deepLinkUserId(signedIn);
        QVERIFY(secondKey != accountId);
        QCOMPARE(get("/get_info?userId=" + secondKey).status, 200);
        const AccountRecord account =
            *_fixture->server->repository().accountByEmail("anna@example.org");
        QVERIFY(account.id != accountId && account.id != secondKey);
        QVERIFY(!signedUp.body.contains(account.id.toLatin1()));
        // The account id must not work in place of a device key, even for someone who knows it.
        QCOMPARE(get("/get_info?userId=" + account.id).status, 404);

        const HttpResult wrong =
            post("/login", {{"csrf", csrf}, {"email", "anna@example.org"}, {"password", "wrong"}});
        QCOMPARE(wrong.status, 401);
        // A failed sign-in must not redirect at all, or the app could be opened without a key.
        QVERIFY(wrong.header("Location").isEmpty());
        QVERIFY(
            QString::fromUtf8(wrong.body).contains(QStringLiteral("Неверный e-mail или пароль")));

        // The name and password differ from the first sign-up, so the conflict can only come from
        // the address.
        const HttpResult again = post("/signup", {{"csrf", csrf},
                                                  {"name", "Другая"},
                                                  {"email", "anna@example.org"},
                                                  {"password", "another one"}});
        QCOMPARE(again.status, 409);
    }

    void passwordsAreKeptOnlyAsSaltedDigests() {
        const QString csrf = csrfOf(get("/login"));
        // Both accounts get the same password, so their digests can differ only through the salt.
        for (const char* email : {"a@example.org", "b@example.org"}) {
            QCOMPARE(post("/signup", {{"csrf", csrf},
                                      {"name", "x"},
                                      {"email", email},
                                      {"password", "same password"}})
                         .status,
                     303);
        }
        Repository& repository = _fixture->server->repository();
        const AccountRecord a = *repository.accountByEmail("a@example.org");
        const AccountRecord b = *repository.accountByEmail("b@example.org");
        QCOMPARE(a.passwordHash.size(), 32);
        QCOMPARE(a.passwordSalt.size(), 16);
        QVERIFY(a.passwordSalt != b.passwordSalt);
        QVERIFY(a.passwordHash != b.passwordHash);
        QVERIFY(!a.passwordHash.contains("same password"));
        QVERIFY(PasswordHasher().verify(a, "same password"));
        // Differs from the real password in the last letter only, so a comparison that stops early
        // would be caught.
        QVERIFY(!PasswordHasher().verify(a, "same passwort"));
    }

    // Each row posts the same complete set of fields and varies just the path and whether a token
    // of the wrong value is sent along.
    void formsWithoutThisSitesTokenAreRefused_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("sendToken");
        QTest::newRow("sign-in without token") << "/login" << false;
        QTest::newRow("sign-in with forged token") << "/login" << true;
        QTest::newRow("sign-up without token") << "/signup" << false;
        QTest::newRow("removal with forged token") << "/contacts/remove-user" << true;
    }
    void formsWithoutThisSitesTokenAreRefused() {
        QFETCH(QString, path);
        QFETCH(bool, sendToken);
        get("/login"); // the browser holds a real token cookie
        // Holds the fields of all three forms together, so that a missing field can't be the
        // reason for the refusal.
        QList<QPair<QString, QString>> fields{{"email", "x@example.org"},
                                              {"password", "whatever1"},
                                              {"name", "x"},
                                              {"confirm", "yes"}};
        if (sendToken) {
            // Has the length and the digits of a real token, so a check of its shape alone would
            // let it through; it has to be compared with the cookie.
            fields.append({"csrf", QString(32, u'0')});
        }
        const HttpResult reply = post(path, fields);
        QCOMPARE(reply.status, 403);
        // The refusal has to come before the form takes effect. For the sign-up row this shows
        // that no account was made.
        QVERIFY(!_fixture->server->repository().accountByEmail("x@example.org"));
    }

    void removalNeedsThePasswordAndTakesTheAccountsChats() {
        const QString csrf = csrfOf(get("/login"));
        const QString deviceKey = deepLinkUserId(post("/signup", {{"csrf", csrf},
                                                                  {"name", "Удаляемый"},
                                                                  {"email", "gone@example.org"},
                                                                  {"password", "goodbye123"}}));
        // Read now because the address leads nowhere once the account is removed, and the last
        // checks still need the id.
        const QString accountId =
            _fixture->server->repository().accountByEmail("gone@example.org")->id;
        // Gives the account a chat to lose; without it the check for an empty list at the end
        // would pass by itself.
        _fixture->server->repository().createChat(accountId, "чат", {{"q", "a"}});

        const HttpResult page = get("/contacts?topic=remove-user");
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("action=\"/contacts/remove-user\""));
        const QString token = csrfOf(page);
        // The three posts run from least to most complete: a wrong password, then the right one
        // without confirmation, then both. The first two must leave the account alone, or the
        // third could not succeed.
        QCOMPARE(post("/contacts/remove-user", {{"csrf", token},
                                                {"email", "gone@example.org"},
                                                {"password", "not it"},
                                                {"confirm", "yes"}})
                     .status,
                 401);
        QCOMPARE(post("/contacts/remove-user",
                      {{"csrf", token}, {"email", "gone@example.org"}, {"password", "goodbye123"}})
                     .status,
                 400); // not confirmed
        QCOMPARE(post("/contacts/remove-user", {{"csrf", token},
                                                {"email", "gone@example.org"},
                                                {"password", "goodbye123"},
                                                {"confirm", "yes"}})
                     .status,
                 200);
        // Removal has to reach the devices as well, so a key already handed to an app stops
        // working.
        QCOMPARE(get("/get_info?userId=" + deviceKey).status, 404);
        QVERIFY(_fixture->server->repository().chatsOf(accountId).isEmpty());
        QVERIFY(_fixture->server->repository().devicesOf(accountId).isEmpty());
    }

    void theAccountPageListsDevicesAndSignsThemOut() {
        const QString csrf = csrfOf(get("/login"));
        // The fields common to the forms below. Each use that needs another field appends it to a
        // copy, so this list stays the same throughout.
        const QList<QPair<QString, QString>> anna{
            {"csrf", csrf}, {"email", "anna@example.org"}, {"password", "correct horse"}};
        const QString laptop =
            deepLinkUserId(post("/signup", QList<QPair<QString, QString>>(anna)
                                               << QPair<QString, QString>{"name", "Анна"}));
        const QString desktop = deepLinkUserId(post("/login", anna));
        QCOMPARE(get("/get_info?userId=" + laptop).status, 200);

        // Without a session the page asks to sign in and comes back here.
        const HttpResult anonymous = get("/account");
        QCOMPARE(anonymous.status, 200);
        // The sign-up and sign-in above used this same cookie jar but ended in deep links, and
        // that gives the browser no session.
        QVERIFY(anonymous.body.contains("name=\"from\" value=\"/account\""));
        // Naming the account page as the place to return to makes this sign-in open a browser
        // session, with a redirect to the page in place of the deep link.
        const HttpResult session =
            post("/login", QList<QPair<QString, QString>>(anna)
                               << QPair<QString, QString>{"from", "/account"});
        QCOMPARE(session.status, 303);
        QCOMPARE(session.header("Location"), QByteArray("/account"));
        QVERIFY(session.header("Set-Cookie").contains("HttpOnly"));

        const HttpResult page = get("/account");
        QCOMPARE(page.status, 200);
        // One sign-out form for each sign-in so far: the laptop, the desktop and this browser.
        QCOMPARE(page.body.count("action=\"/account/sign-out\""), 3);
        QVERIFY(QString::fromUtf8(page.body).contains(QStringLiteral("этот браузер")));
        Repository& repository = _fixture->server->repository();
        // Devices are looked up by the digest of their key. The page may name a device by its id,
        // but the key itself would let a reader act as that device, so it must not appear.
        const QString laptopDevice = repository.deviceByKey(UserIdentity::keyDigest(laptop))->id;
        QVERIFY(page.body.contains(laptopDevice.toLatin1()));
        QVERIFY(!page.body.contains(laptop.toLatin1()));

        const HttpResult signedOut =
            post("/account/sign-out", {{"csrf", csrfOf(page)}, {"device", laptopDevice}});
        QCOMPARE(signedOut.status, 303);
        // Signing out one device cuts off its key alone. The desktop still works, and the list
        // goes from 3 to 2.
        QCOMPARE(get("/get_info?userId=" + laptop).status, 404);
        QCOMPARE(get("/get_info?userId=" + desktop).status, 200);
        QCOMPARE(get("/account").body.count("action=\"/account/sign-out\""), 2);
        // A device of another account is not this session's to sign out.
        QCOMPARE(
            post("/account/sign-out", {{"csrf", csrfOf(page)}, {"device", "nonexistent"}}).status,
            404);
    }

    void signInsAreThrottledPerAddressAndAccount() {
        // Replaces the server made in init. The low iteration count keeps each password check
        // short, so little of the 60 second wait has passed when the header is read.
        _fixture = std::make_unique<ServerFixture>(0, QString(), [](ServerConfig& config) {
            config.signInFreeFailures = 2;
            config.signInBaseDelaySeconds = 60;
            config.passwordIterations = 2000;
        });
        const QString csrf = csrfOf(get("/login"));
        post("/signup", {{"csrf", csrf},
                         {"name", "Анна"},
                         {"email", "anna@example.org"},
                         {"password", "correct horse"}});
        const QList<QPair<QString, QString>> wrong{
            {"csrf", csrf}, {"email", "anna@example.org"}, {"password", "guess"}};
        QCOMPARE(post("/login", wrong).status, 401);
        QCOMPARE(post("/login", wrong).status, 401);
        // The password is right this time and is still refused, since a wait that let right
        // guesses through would not slow down guessing.
        const HttpResult refused =
            post("/login",
                 {{"csrf", csrf}, {"email", "anna@example.org"}, {"password", "correct horse"}});
        QCOMPARE(refused.status, 429);
        // Two failures start a wait of 60 seconds; accepting half of that leaves room for a slow
        // machine.
        QVERIFY(refused.header("Retry-After").toInt() > 30);
        QVERIFY(refused.header("Location").isEmpty());
        // The address itself now waits, whatever account it tries.
        QCOMPARE(post("/login", {{"csrf", csrf}, {"email", "other@example.org"}, {"password", "x"}})
                     .status,
                 429);
    }

    void aBurstOfSignInsGetsNoMoreTriesThanOneAfterAnother() {
        _fixture = std::make_unique<ServerFixture>(0, QString(), [](ServerConfig& config) {
            config.signInFreeFailures = 2;
            config.signInBaseDelaySeconds = 60;
            // Each check is made slow so that the first ones are still running when the other
            // forms arrive. Counting just the finished failures would then let all six through.
            config.passwordIterations = 400000;
        });
        const QString csrf = csrfOf(get("/login"));
        QList<QList<QPair<QString, QString>>> forms;
        for (int i = 0; i < 6; ++i) {
            forms.append({{"csrf", csrf},
                          {"email", QStringLiteral("guess%1@example.org").arg(i)},
                          {"password", "guess"}});
        }
        const QList<HttpResult> replies = postAtOnce("/login", forms);
        // Exactly the two free tries are checked and answered as wrong; the other four must get
        // 429 without a check.
        QCOMPARE(std::count_if(replies.begin(), replies.end(),
                               [](const HttpResult& r) { return r.status == 401; }),
                 2);
        for (const HttpResult& reply : replies) {
            QVERIFY2(reply.status == 401 || reply.status == 429, QByteArray::number(reply.status));
        }
    }

    void passwordChecksBeyondTheQueueAreRefusedAsBusy() {
        _fixture = std::make_unique<ServerFixture>(0, QString(), [](ServerConfig& config) {
            // Slow checks and a queue of one make five sign-ups at once overflow it.
            config.passwordIterations = 400000;
            config.passwordQueueLimit = 1;
        });
        const QString csrf = csrfOf(get("/login"));
        QList<QList<QPair<QString, QString>>> forms;
        for (int i = 0; i < 5; ++i) {
            forms.append({{"csrf", csrf},
                          {"name", "Анна"},
                          {"email", QStringLiteral("anna%1@example.org").arg(i)},
                          {"password", "correct horse"}});
        }
        const QList<HttpResult> replies = postAtOnce("/signup", forms);
        // How many get through depends on timing, so the test asks for at least one accepted and
        // at least one turned away, not for exact numbers.
        QVERIFY(std::any_of(replies.begin(), replies.end(),
                            [](const HttpResult& r) { return r.status == 303; }));
        const auto busy = std::find_if(replies.begin(), replies.end(),
                                       [](const HttpResult& r) { return r.status == 503; });
        QVERIFY(busy != replies.end());
        QCOMPARE(busy->header("Retry-After"), QByteArray("5"));
    }

    void passwordChecksNeverHoldUpOtherRequests() {
        const QString csrf = csrfOf(get("/login"));
        // These posts are started and not waited for, so they are underway while the health
        // request is made.
        QList<QNetworkReply*> signIns;
        // As many as go free at once from one address: a burst beyond is made to wait.
        for (int i = 0; i < 5; ++i) {
            QNetworkRequest request(QUrl(_fixture->origin() + "/login"));
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              "application/x-www-form-urlencoded");
            signIns.append(_network->post(
                request, form({{"csrf", csrf},
                               {"email", QStringLiteral("nobody%1@example.org").arg(i)},
                               {"password", QString(300, u'x')}})));
        }
        // Another client, so that its request does not queue behind the sign-ins.
        QNetworkAccessManager other;
        const HttpResult health = send(other, "GET", QUrl(_fixture->origin() + "/health"));
        QCOMPARE(health.status, 200);
        int unfinished = 0;
        for (QNetworkReply* reply : signIns) {
            unfinished += reply->isFinished() ? 0 : 1;
        }
        // At least one sign-in must still be open when the health reply is in. If all had
        // finished, the quick reply would prove nothing about requests running side by side.
        QVERIFY(unfinished > 0);
        for (QNetworkReply* reply : signIns) {
            // Waits for the rest so that none is cut off by cleanup. Unknown accounts get the same
            // 401 as a wrong password, which gives away nothing about who is registered.
            QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 60000);
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
            reply->deleteLater();
        }
    }

    void aWeakDigestIsMadeStrongAtTheNextSignIn() {
        // Written straight to the repository, because a sign-up would use the server's own
        // iteration count. The empty digest, salt and count are filled in by setPassword.
        AccountRecord account{"weak01", "old@example.org", "Старый", {}, {}, 0};
        PasswordHasher(1000).setPassword(account, "old password");
        Repository& repository = _fixture->server->repository();
        QVERIFY(repository.createAccount(account));
        const QString csrf = csrfOf(get("/login"));
        QCOMPARE(
            post("/login", {{"csrf", csrf}, {"email", "old@example.org"}, {"password", "not it"}})
                .status,
            401);
        // A wrong password must not touch the record. The digest can be made anew only while the
        // right password is at hand, which is during a successful sign-in.
        QCOMPARE(repository.accountByEmail("old@example.org")->passwordIterations, 1000);
        QCOMPARE(post("/login",
                      {{"csrf", csrf}, {"email", "old@example.org"}, {"password", "old password"}})
                     .status,
                 303);
        const AccountRecord strengthened = *repository.accountByEmail("old@example.org");
        // The digest is made again with 600000 iterations and a new salt, and the old password
        // must still match it.
        QCOMPARE(strengthened.passwordIterations, 600000);
        QVERIFY(strengthened.passwordSalt != account.passwordSalt);
        QVERIFY(PasswordHasher().verify(strengthened, "old password"));
        // Past the length limit a password is refused like a wrong one.
        QCOMPARE(post("/login", {{"csrf", csrf},
                                 {"email", "old@example.org"},
                                 {"password", "old password" + QString(200, u'!')}})
                     .status,
                 401);
    }

    void oversizedFormsAreTooLarge() {
        const QString csrf = csrfOf(get("/login"));
        // The body as a whole is over the limit here, so the reply is 413, unlike the 401 for a
        // password that is merely too long.
        const HttpResult reply =
            post("/login",
                 {{"csrf", csrf}, {"email", "a@example.org"}, {"password", QString(20000, u'x')}});
        QCOMPARE(reply.status, 413);
    }

    void informationPagesAreServedInRussian_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("home") << "/"
                              << "Кавекс";
        QTest::newRow("terms") << "/tos"
                               << "Условия использования";
        QTest::newRow("contacts") << "/contacts"
                                  << "Написать в поддержку";
    }
    void informationPagesAreServedInRussian() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const HttpResult page = get(path);
        QCOMPARE(page.status, 200);
        QVERIFY(page.header("Content-Type").startsWith("text/html"));
        // Keeps other sites from showing these pages inside a frame, where a visitor could be led
        // to click unseen buttons.
        QVERIFY(page.header("Content-Security-Policy").contains("frame-ancestors 'none'"));
        QVERIFY(QString::fromUtf8(page.body).contains(expected));
        // The information pages have to work without scripts, so a script tag here means that
        // something was let in.
        QVERIFY(!page.body.contains("<script"));
        QCOMPARE(get("/static/style.css").status, 200);
    }

    void thePagesWearTheAppsLookServedByTheServerItself_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("style") << "/static/style.css" << QByteArray("text/css");
        QTest::newRow("logo") << "/static/logo.svg" << QByteArray("image/svg+xml");
        QTest::newRow("latin font") << "/static/onest-latin-400.woff2" << QByteArray("font/woff2");
        QTest::newRow("cyrillic font")
            << "/static/onest-cyrillic-600.woff2" << QByteArray("font/woff2");
    }
    void thePagesWearTheAppsLookServedByTheServerItself() {
        QFETCH(QString, path);
        QFETCH(QByteArray, type);
        const HttpResult file = get(path);
        QCOMPARE(file.status, 200);
        // Compares the beginning only, since a charset may follow the type.
        QVERIFY(file.header("Content-Type").startsWith(type));
        // Tells a real file from an empty or token reply that has the right status and type.
        QVERIFY(file.body.size() > 100);
        const HttpResult page = get("/tos");
        QVERIFY(page.body.contains("/static/logo.svg"));
        QVERIFY(page.header("Content-Security-Policy").contains("font-src 'self'"));
        const QString css = QString::fromUtf8(get("/static/style.css").body);
        QVERIFY(css.contains(u"font-family: Onest"_qs));
        QVERIFY(css.contains(u"prefers-color-scheme: dark"_qs));
        QVERIFY(!css.contains(u"http"_qs)); // nothing is fetched from elsewhere
        // A path that climbs out of the static directory must not be served. Which error comes
        // back is left open.
        QCOMPARE(get("/static/../web/style.css").status == 200, false);
    }

    void userTextIsEscapedInPages() {
        const QString csrf = csrfOf(get("/login"));
        // The bad address makes the sign-up fail, and the form comes back with the name that was
        // typed. That echo is where unescaped text would become markup.
        const HttpResult reply = post("/signup", {{"csrf", csrf},
                                                  {"name", "<script>alert(1)</script>"},
                                                  {"email", "not-an-address"},
                                                  {"password", "whatever123"}});
        QCOMPARE(reply.status, 400);
        QVERIFY(!reply.body.contains("<script>"));
        // The escaped form has to be present, so leaving the name out of the page would not pass
        // as escaping it.
        QVERIFY(reply.body.contains("&lt;script&gt;"));
    }

private:
    // The path is appended to the origin as it stands, so callers pass the query string along with
    // it.
    HttpResult get(const QString& path) {
        return send(*_network, "GET", QUrl(_fixture->origin() + path));
    }
    // Sends every form at the same moment, each on its own connection.
    QList<HttpResult> postAtOnce(const QString& path,
                                 const QList<QList<QPair<QString, QString>>>& forms) {
        QList<QNetworkReply*> pending;
        // All requests are started before the first wait, which is what makes them overlap. Qt
        // opens up to six connections to one host, so beyond six forms the rest would queue in the
        // client and reach the server late.
        for (const auto& fields : forms) {
            QNetworkRequest request(QUrl(_fixture->origin() + path));
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              "application/x-www-form-urlencoded");
            // Qt 6 follows redirects by default. Handling them manually keeps the 303 of a
            // successful form as the result.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 QNetworkRequest::ManualRedirectPolicy);
            pending.append(_network->post(request, form(fields)));
        }
        QList<HttpResult> results;
        for (QNetworkReply* reply : pending) {
            // A reply may have finished while an earlier one was waited for. Its signal would not
            // come again, and the spy would sit out the full minute.
            if (!reply->isFinished()) {
                QSignalSpy finished(reply, &QNetworkReply::finished);
                finished.wait(60000);
            }
            HttpResult result;
            // A reply that got no answer in time has no status attribute and gives 0, which none
            // of the callers accepts. Results keep the order of the forms, whichever finished
            // first.
            result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            result.body = reply->readAll();
            result.headers = reply->rawHeaderPairs();
            results.append(result);
            reply->deleteLater();
        }
        return results;
    }

    HttpResult post(const QString& path, const QList<QPair<QString, QString>>& fields) {
        return send(*_network, "POST", QUrl(_fixture->origin() + path), form(fields),
                    "application/x-www-form-urlencoded");
    }

    // Some tests put a differently configured server here in mid-test while the network manager
    // stays, so the origin is asked for at each request and not stored.
    std::unique_ptr<ServerFixture> _fixture;
    std::unique_ptr<QNetworkAccessManager> _network;
};

QTEST_GUILESS_MAIN(TestServerWebsite)
#include "tst_server_website.moc"
