// SPDX-License-Identifier: MIT
#include "application/functions/RedirectLinks.h"
#include "application/use_case/auth/CheckUserValidityUseCase.h"
#include "application/use_case/auth/GetOAuthStreamUseCase.h"
#include "application/use_case/auth/ListenAuthStatusUseCase.h"
#include "application/use_case/auth/SetUserIdUseCase.h"
#include "application/use_case/user/GetUserInfoStreamUseCase.h"
#include "infrastructure/repository/OAuthRepositoryImpl.h"
#include "infrastructure/storage/UserStorage.h"
#include "support/TestApp.h"

#include <QRegularExpression>
#include <QTest>

using namespace kavex;
using kavex::test::FakeBackend;
using kavex::test::runTask;

namespace {

// Follows a user's identity from the sign-in link through temporary and account ids to sign-out,
// and checks the profile requests made with it. Tests that need the application create their own
// TestApp, take use cases and storages from it and run the tasks to their end; backend replies are
// scripted. Stream events arrive through the event loop, so tests call this helper before
// comparing what a listener collected. It makes several passes because handling one event may post
// another.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

} // namespace

// Lets an optional string be used as a column of the data table.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestIdentity : public QObject {
    Q_OBJECT
private slots:
    // A missing id is expected as an empty optional, not as an empty string.
    void signInLinkYieldsTheFirstAccountId_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<std::optional<QString>>("id");
        QTest::newRow("query") << "kavex://auth?userId=AbC123&state=x"
                               << std::optional<QString>(QStringLiteral("AbC123"));
        // The key is matched with its exact case, so this link has no id.
        QTest::newRow("lower-case key") << "kavex://auth?userid=AbC123" << std::optional<QString>();
        // The id ends at the first character that is neither a letter nor a digit.
        QTest::newRow("stops at underscore")
            << "kavex://auth?userId=ab_cd" << std::optional<QString>(QStringLiteral("ab"));
        // The key is found anywhere in the link, not only in a query, and the first match wins.
        QTest::newRow("first of two")
            << "x/userId=one/userId=two" << std::optional<QString>(QStringLiteral("one"));
        QTest::newRow("in the path")
            << "kavex://userId=Z9" << std::optional<QString>(QStringLiteral("Z9"));
        QTest::newRow("empty id") << "kavex://auth?userId=&a=1" << std::optional<QString>();
    }
    void signInLinkYieldsTheFirstAccountId() {
        QFETCH(QString, link);
        QFETCH(std::optional<QString>, id);
        QCOMPARE(OAuthRepositoryImpl::extractUserId(link), id);
    }

    void signInLinksReachListenersAsIds() {
        test::TestApp app;
        QStringList ids;
        auto sub = app.get<GetOAuthStreamUseCase>()->execute().listen(
            [&](const QString& id) { ids.append(id); });
        auto& links = *app.get<DeepLinkListener>();
        links.receive(QStringLiteral("kavex://auth?nothing"));
        links.receive(QStringLiteral("kavex://auth?userId=Acc1"));
        // A per-sign-in device key of 128 random bits in letters and digits.
        links.receive(QStringLiteral("kavex://auth?userId=7Hq2ZkP0aB9xYw3LmN5rT8vC1dF4gJ6s"));
        links.receive(QString(5000, QLatin1Char('a')) +
                      QStringLiteral("userId=Long")); // over the limit
        settle();
        // Two of the four links arrive, in the order received; the one without an id and the
        // oversized one are dropped.
        QCOMPARE(ids, (QStringList{QStringLiteral("Acc1"),
                                   QStringLiteral("7Hq2ZkP0aB9xYw3LmN5rT8vC1dF4gJ6s")}));
    }

    void temporaryIdHasItsFixedFormat() {
        const QRegularExpression shape(QStringLiteral("^temp-user-c[0-9a-z]{14}$"));
        // A fixed seed makes this first check repeatable.
        QRandomGenerator allLow(0u);
        QVERIFY(shape.match(GenerateTempUserIdUseCase::make(allLow)).hasMatch());
        test::TestApp app;
        auto generate = app.get<GenerateTempUserIdUseCase>();
        const QString id = test::runTaskResult(generate->execute());
        // 11 characters of "temp-user-c" plus 14 generated ones.
        QCOMPARE(id.size(), 25);
        QVERIFY(shape.match(id).hasMatch());
        // The new id is already stored when the task ends.
        QCOMPARE(app.get<UserStorage>()->getTempUserId(), id);
        // Nothing of the clock in it: two ids made at once still differ.
        const QString next = test::runTaskResult(generate->execute());
        QVERIFY(shape.match(next).hasMatch());
        QVERIFY(next != id);
        QVERIFY(next.right(14) != id.right(14));
    }

    void userIdPrefersTheAccountAndMakesATemporaryOneOnlyWhenNeeded() {
        test::TestApp app;
        auto storage = app.get<UserStorage>();
        // Before anything is stored there is no raw id, and the status is logged out.
        QVERIFY(!test::runTaskResult(app.get<GetRawUserIdUseCase>()->execute()));
        QVERIFY(!storage->getTempUserId()); // the raw id never generates
        QCOMPARE(app.get<GetAuthStatusUseCase>()->execute(), AuthStatus::loggedOut);

        const QString temp = test::runTaskResult(app.get<GetUserIdUseCase>()->execute());
        QCOMPARE(storage->getTempUserId(), temp);
        // The second call returns the stored id instead of making another, so an anonymous user
        // keeps one identity.
        QCOMPARE(test::runTaskResult(app.get<GetUserIdUseCase>()->execute()), temp);
        QCOMPARE(app.get<GetAuthStatusUseCase>()->execute(), AuthStatus::skippedLogin);

        runTask(app.get<SetUserIdUseCase>()->execute(QStringLiteral("Account1")));
        // The account id now takes precedence, although the temporary one is still stored.
        QCOMPARE(test::runTaskResult(app.get<GetUserIdUseCase>()->execute()),
                 QStringLiteral("Account1"));
        QCOMPARE(test::runTaskResult(app.get<GetRawUserIdUseCase>()->execute()),
                 QStringLiteral("Account1"));
        QCOMPARE(app.get<GetAuthStatusUseCase>()->execute(), AuthStatus::loggedIn);

        app.get<LogOutUseCase>()->execute();
        // Signing out removes the account id only, so the user falls back to the same temporary id
        // and to skippedLogin.
        QCOMPARE(storage->getTempUserId(), temp);
        QCOMPARE(app.get<GetAuthStatusUseCase>()->execute(), AuthStatus::skippedLogin);
    }

    void authStatusStreamIsSilentUntilTheAccountIdChanges() {
        test::TestApp app;
        QList<AuthStatus> statuses;
        auto sub = app.get<ListenAuthStatusUseCase>()->execute().listen(
            [&](AuthStatus s) { statuses.append(s); });
        (void)test::runTaskResult(app.get<GetUserIdUseCase>()->execute()); // a temporary id appears
        settle();
        // The temporary id has already moved the status from loggedOut to skippedLogin, yet the
        // stream reports nothing; it follows the account id alone.
        QVERIFY(statuses.isEmpty());
        runTask(app.get<SetUserIdUseCase>()->execute(QStringLiteral("Acc")));
        settle();
        app.get<LogOutUseCase>()->execute();
        settle();
        QCOMPARE(statuses, (QList<AuthStatus>{AuthStatus::loggedIn, AuthStatus::skippedLogin}));
    }

    void validityCheckSignsOutOnlyAnAccountTheBackendDoesNotKnow_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status"); // 0: nobody listens
        QTest::addColumn<bool>("valid");
        // 401, 403 and 404 say that the backend does not accept the account, so it is signed out.
        // A 500 or no reply says nothing about the account, which therefore stays.
        QTest::newRow("account unknown 404") << true << 404 << false;
        QTest::newRow("account unauthorised 401") << true << 401 << false;
        QTest::newRow("account forbidden 403") << true << 403 << false;
        QTest::newRow("server error keeps the account") << true << 500 << true;
        QTest::newRow("unreachable keeps the account") << true << 0 << true;
        QTest::newRow("profile found") << true << 200 << true;
        // Without an account there is nothing to sign out, so even a 404 counts as valid.
        QTest::newRow("anonymous never signed out") << false << 404 << true;
    }
    void validityCheckSignsOutOnlyAnAccountTheBackendDoesNotKnow() {
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(bool, valid);
        // For status 0 the app is pointed at a local port where nobody listens, so the request
        // fails without a reply.
        test::TestApp app(status == 0 ? QStringLiteral("http://127.0.0.1:1") : QString());
        app.backend.on("GET", QStringLiteral("/get_info"), [&](const auto&) {
            return FakeBackend::json(R"({"email":"a@b.c","name":"Анна"})", status);
        });
        auto storage = app.get<UserStorage>();
        // An id is stored even in the anonymous case, in contrast to the fresh installation tested
        // below.
        runTask(storage->setTempUserId(QStringLiteral("temp-user-c0000000000000000")));
        if (signedIn) {
            runTask(storage->setUserId(QStringLiteral("Acc")));
        }
        QCOMPARE(test::runTaskResult(app.get<CheckUserValidityUseCase>()->execute()), valid);
        // The account must survive exactly when there was one and the check passed.
        QCOMPARE(storage->getUserId().has_value(), signedIn && valid);
    }

    void validityCheckOnAFreshInstallationAsksNothing() {
        test::TestApp app;
        QVERIFY(test::runTaskResult(app.get<CheckUserValidityUseCase>()->execute()));
        // With no id stored the check passes without sending a request.
        QVERIFY(app.backend.requests.isEmpty());
    }

    void everyProfileFetchPublishesItsOutcome() {
        test::TestApp app;
        // Counts requests: the first gets a profile without a name, later ones a server error.
        int calls = 0;
        app.backend.on("GET", QStringLiteral("/get_info"), [&](const auto&) {
            return ++calls == 1 ? FakeBackend::json(R"({"email":"a@b.c"})")
                                : FakeBackend::json("{}", 500);
        });
        QList<std::optional<UserInfo>> seen;
        auto sub = app.get<GetUserInfoStreamUseCase>()->execute().listen(
            [&](const auto& v) { seen.append(v); });
        const auto first = test::runTaskResult(app.get<GetUserInfoUseCase>()->execute());
        QVERIFY(first);
        QCOMPARE(first->email, QStringLiteral("a@b.c"));
        QVERIFY(!first->name);
        // The reply carries no id; the profile takes the temporary one from storage.
        QCOMPARE(first->id, *app.get<UserStorage>()->getTempUserId());
        // The failed fetch returns no value, but its outcome is published as well.
        QVERIFY(!test::runTaskResult(app.get<GetUserInfoUseCase>()->execute()));
        // The stream is process-wide: it may first replay an outcome of an earlier fetch.
        QTRY_VERIFY(seen.contains(first) && seen.indexOf(first) < seen.size() - 1);
        // The wait above passes only once something follows the first profile, so the last entry
        // is the failed fetch.
        QCOMPARE(seen.last(), std::optional<UserInfo>());
    }

    void loginPageCarriesItsFixedQuery() {
        // The slashes in the from parameter are expected unescaped; the adjacent literals join
        // into a single address.
        QCOMPARE(RedirectLinks::loginUrl(QStringLiteral("https://kavex.example.org")).toString(),
                 QStringLiteral("https://kavex.example.org/login?from=/app/"
                                "link&utm_source=Mobile_app&utm_medium=click&utm_campaign=login"));
    }
};

QTEST_GUILESS_MAIN(TestIdentity)
#include "tst_identity.moc"
