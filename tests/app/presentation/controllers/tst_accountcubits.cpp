// SPDX-License-Identifier: MIT
#include "presentation/controllers/ConfigCubit.h"
#include "presentation/controllers/MacosDrawerCubit.h"
#include "presentation/controllers/OAuthCubit.h"
#include "presentation/controllers/UserCubit.h"
#include "support/FakeRepositories.h"
#include "support/RunTask.h"

#include <QTest>

using namespace kavex;
using namespace kavex::test;

// These tests drive the account-related controllers through real use cases on top of in-memory
// fakes. A test changes a fake, for example by setting the real user id or adding an OAuth id,
// lets the event loop run, and then checks the controller's state. init() replaces both user fakes
// before each test function, so no identity or profile carries over. Updates arrive
// asynchronously, so positive checks poll with QTRY macros, while checks that nothing happened use
// a short fixed wait.
class TestAccountCubits : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeLocalUserRepository> _users;
    std::shared_ptr<FakeRemoteUserRepository> _remote;

    // Every use case reads the same _users, and both profile use cases share one userId. A change
    // made through _users therefore reaches both the auth listener and the id used to look up the
    // profile.
    std::unique_ptr<UserCubit> makeUserCubit() {
        auto userId = std::make_shared<GetUserIdUseCase>(
            _users, std::make_shared<GenerateTempUserIdUseCase>(_users));
        return std::make_unique<UserCubit>(
            std::make_shared<GetUserInfoStreamUseCase>(_remote, userId),
            std::make_shared<GetUserInfoUseCase>(_remote, userId),
            std::make_shared<ListenAuthStatusUseCase>(
                _users, std::make_shared<GetAuthStatusUseCase>(_users)));
    }

private slots:
    void init() {
        _users = std::make_shared<FakeLocalUserRepository>();
        _remote = std::make_shared<FakeRemoteUserRepository>();
    }

    void theProfileLoadsAndReloadsThroughInitialOnSignOut() {
        // The fake looks profiles up by user id: this one is found while nobody is signed in, the
        // next one after signing in as acc1.
        _remote->profiles[u"temp-user-c1"_qs] =
            UserInfo{u"temp-user-c1"_qs, std::nullopt, std::nullopt};
        _remote->profiles[u"acc1"_qs] = UserInfo{u"acc1"_qs, u"a@example.org"_qs, u"Анна"_qs};
        runTask(_users->setRealUserId(u"acc1"_qs)); // signed in before the controller exists
        auto cubit = makeUserCubit();
        QVERIFY(cubit->isLoading());
        // Reading the loaded state too early throws instead of returning an empty profile, so
        // callers have to check first.
        QVERIFY_THROWS_EXCEPTION(StateError, (void)cubit->loadedState());
        QTRY_VERIFY(cubit->authenticated());
        QCOMPARE(cubit->loadedState()->email, std::optional(u"a@example.org"_qs));

        QList<UserState> seen;
        // Connected only after the first load has finished, so seen.first() is the first state
        // caused by the sign-out.
        connect(cubit.get(), &ControllerBase::stateChanged, this,
                [&] { seen.append(cubit->state()); });
        runTask(_users->setRealUserId(std::nullopt));
        QTRY_COMPARE(cubit->state(), UserState::loaded(_remote->profiles[u"temp-user-c1"_qs]));
        QCOMPARE(seen.first(), UserState::initial());
        QVERIFY(cubit->authenticated()); // an anonymous profile counts as loaded

        // With no profiles left, the fetch finds nothing. The controller did not ask for it, yet
        // its state follows, because it listens to the repository's stream of profiles.
        _remote->profiles.clear();
        (void)_remote->fetchUserInfo(u"temp-user-c1"_qs); // a fetch made elsewhere
        QTRY_COMPARE(cubit->state(), UserState::loaded(std::nullopt));
        QVERIFY(!cubit->authenticated());
    }

    void aSignInLinkIsHandledOnceAndOnlyWhileWaiting() {
        auto oauth = std::make_shared<FakeOAuthRepository>();
        auto logger = std::make_shared<FakeLoggerRepository>();
        int raised = 0;
        OAuthCubit cubit(std::make_shared<GetOAuthStreamUseCase>(oauth),
                         std::make_shared<SetUserIdUseCase>(_users),
                         std::make_shared<SendUserActionUseCase>(logger), [&raised] { ++raised; });
        oauth->ids.add(u"early"_qs); // nobody is waiting yet
        QTest::qWait(20);
        QCOMPARE(_users->realId, std::nullopt);

        cubit.startListen();
        // The second call must not add a second subscription, otherwise the single id below would
        // log two logins and raise the window callback twice.
        cubit.startListen(); // pressed twice
        QVERIFY(cubit.isListening());
        oauth->ids.add(u"acc1"_qs);
        QTRY_COMPARE(cubit.state(), OAuthState::authorized);
        QCOMPARE(_users->realId, std::optional(u"acc1"_qs));
        QCOMPARE(logger->events, QStringList{u"login"_qs});
        QCOMPARE(raised, 1);
        QVERIFY(!cubit.isListening());

        // The first id ended the listening, so a later one must not replace acc1 as the signed-in
        // user.
        oauth->ids.add(u"acc2"_qs);
        QTest::qWait(20);
        QCOMPARE(_users->realId, std::optional(u"acc1"_qs));
        cubit.close();
        QVERIFY_THROWS_EXCEPTION(StateError, cubit.startListen());
    }

    void theConfigurationLoadsOnceOrStaysEmpty_data() {
        QTest::addColumn<bool>("available");
        QTest::newRow("fetched") << true;
        QTest::newRow("request failed") << false;
    }
    void theConfigurationLoadsOnceOrStaysEmpty() {
        QFETCH(bool, available);
        auto repository = std::make_shared<FakeConfigRepository>();
        if (available) {
            repository->config = AppConfig{3};
        }
        ConfigCubit cubit(std::make_shared<GetConfigUseCase>(repository));
        QCOMPARE(cubit.state(), std::nullopt);
        // A fixed wait, since in the failing row the state stays empty and there is no change to
        // poll for.
        QTest::qWait(40);
        QCOMPARE(cubit.state(), available ? std::optional(AppConfig{3}) : std::nullopt);
    }

    void theDrawerTogglesAndTracksItsAnimation() {
        MacosDrawerCubit cubit;
        QCOMPARE(cubit.state(), (MacosDrawerState{true, 1.0}));
        cubit.toggle();
        // Toggling flips only isOpen. The animation value stays at 1.0 until the animation reports
        // progress itself.
        QCOMPARE(cubit.state(), (MacosDrawerState{false, 1.0}));
        cubit.updateAnimationValue(0.25);
        QCOMPARE(cubit.state(), (MacosDrawerState{false, 0.25}));
        // Values below the range are clamped, so -3 becomes 0.0.
        cubit.updateAnimationValue(-3);
        QCOMPARE(cubit.state().animationValue, 0.0);
        // NaN compares unequal even to itself, so storing it would make the state differ from its
        // own copy. The value stays at the 0.0 left by the clamp.
        cubit.updateAnimationValue(std::nan(""));
        QCOMPARE(cubit.state().animationValue, 0.0);
        cubit.toggle();
        QVERIFY(cubit.state().isOpen);
    }
};

// Runs on a QCoreApplication, which supplies the event loop for the waits without needing a
// display.
QTEST_GUILESS_MAIN(TestAccountCubits)
#include "tst_accountcubits.moc"
