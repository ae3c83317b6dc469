// SPDX-License-Identifier: MIT
// Signing in from the settings card against kavex-server on loopback: the test plays the
// browser (opens the sign-in page, posts the form, follows the redirect) and hands the
// kavex:// link to the app as the desktop would; then the account's chats are renamed and
// removed from the drawer's context menu.
#include "../../../../server/ServerFixture.h"
#include "main/ConfigureDependencies.h"
#include "main/RegisterPages.h"
#include "platform/deeplink/DeepLinkListener.h"
#include "presentation/controllers/RegisterControllers.h"
#include "presentation/controllers/UserCubit.h"
#include "presentation/page/dialogs/RenameChatDialogPage.h"
#include "presentation/page/history/ChatItem.h"
#include "presentation/page/history/HistoryList.h"
#include "presentation/page/history/MacosDrawerWidget.h"
#include "presentation/page/landing/ControllerProvider.h"
#include "presentation/page/settings/AccountButton.h"
#include "presentation/page/settings/MacosSettingsModalPage.h"
#include "presentation/page/settings/SettingsHeader.h"
#include "presentation/page/settings/SettingsPage.h"
#include "presentation/router/AppRouter.h"
#include "presentation/router/RouteStack.h"
#include "presentation/router/Routes.h"
#include "presentation/shared/CustomButton.h"
#include "presentation/style/Animations.h"
#include "support/RunTask.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkCookieJar>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using namespace kavex;
using namespace kavex::server::testing;

// Only records the links the app hands to the desktop. The test loads the page behind the link
// later, through its own network manager.
class Browser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Holds one long scenario whose stages build on each other: anonymous start, sign-up, link handed
// over, chats renamed and removed, sign-out. A failed check in the test body ends the scenario
// there, since the QtTest macros return from the function.
class TestSignInEndToEnd : public QObject {
    Q_OBJECT

    Browser _browser;

private slots:
    void initTestCase() {
        // Without fades, a click can be followed at once by a look at the route stack.
        animations::setEnabled(false);
        QDesktopServices::setUrlHandler(u"http"_qs, &_browser, "open");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(u"http"_qs); }

    void signingInHandsTheAccountToTheAppWhoseChatsTheDrawerRenamesAndRemoves() {
        // Locals are destroyed in reverse order, so the server, declared first, outlives the
        // registry, the router and the window with its pages.
        ServerFixture server;
        // A new directory means empty preferences, so the app starts without an account from an
        // earlier run.
        QTemporaryDir prefsDir;
        ServiceRegistry registry{QStringLiteral("prod")};
        DeploymentSettings settings = DeploymentSettings::defaults();
        // The base address and the website origin both point at the loopback server, so the
        // sign-in link opened below is one the test can fetch.
        settings.baseUrl = server.origin();
        settings.websiteOrigin = server.origin();
        const QString prefs = prefsDir.filePath(u"prefs.ini"_qs);
        test::runTask(configureDependencies(
            registry, settings, RegisterModule([prefs] { return PreferenceStore::open(prefs); })));
        // The order runs from services to controllers to pages. createRootStack() comes after all
        // three because it already builds the first pages.
        registerControllers(registry);
        AppRouter router;
        registerPages(router, registry);
        QWidget window;
        window.resize(900, 700);
        RouteStack* root = router.createRootStack(&window);
        root->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        RouteStack* landing = root->activeChildStack();
        // The controllers are looked up from a page in the widget tree, so the stacks have to
        // exist before this line.
        ControllerProvider& controllers = *ControllerProvider::of(landing->topPage());
        UserCubit& user = controllers.read<UserCubit>();
        QTRY_VERIFY_WITH_TIMEOUT(user.state().isLoaded, 10000);
        // An anonymous user can show as no record or as a record without an e-mail; the check
        // after signing out accepts both as well.
        QVERIFY(!user.state().userInfo || !user.state().userInfo->email);

        landing->push(MacosSettingsModalRoute());
        auto* card = qobject_cast<MacosSettingsModalPage*>(landing->topPage());
        QVERIFY(card != nullptr);
        auto* settingsPage = qobject_cast<SettingsPage*>(card->nestedStack()->topPage());
        // Real requests run behind this wait, hence 10 seconds in place of the 5 that QTRY_VERIFY
        // allows by default.
        QTRY_VERIFY_WITH_TIMEOUT(!settingsPage->isBusy(), 10000);
        QCOMPARE(settingsPage->accountButton()->text(), u"Войти"_qs);
        QTest::mouseClick(settingsPage->accountButton(), Qt::LeftButton);
        // The card closes here, so card and settingsPage must not be used again until they are
        // looked up anew after the sign-in.
        QTRY_COMPARE(landing->topRouteName(), QString::fromUtf16(MainRoute::kName));
        QCOMPARE(_browser.opened.size(), 1);
        QCOMPARE(_browser.opened[0].path(), u"/login"_qs);

        // The browser's part.
        QNetworkAccessManager browser;
        // One manager sends both the page request and the form. It keeps cookies in between, so
        // what the page set goes back along with the csrf value.
        const HttpResult page = send(browser, "GET", _browser.opened[0]);
        QCOMPARE(page.status, 200);
        // Matches only when the value follows the name directly and consists of lower-case hex
        // digits. Without a match captured(1) is empty, which the check below reports.
        static const QRegularExpression csrfField(u"name=\"csrf\" value=\"([0-9a-f]+)\""_qs);
        const QString csrf = csrfField.match(QString::fromUtf8(page.body)).captured(1);
        QVERIFY(!csrf.isEmpty());
        QUrlQuery form;
        form.addQueryItem(u"csrf"_qs, csrf);
        form.addQueryItem(u"from"_qs, u"/app/link"_qs);
        form.addQueryItem(u"name"_qs, u"Anna"_qs);
        form.addQueryItem(u"email"_qs, u"anna@example.org"_qs);
        form.addQueryItem(u"password"_qs, u"correct horse"_qs);
        // Fully encoded, the form is plain ASCII, for example password=correct%20horse, so
        // toLatin1() loses nothing.
        const HttpResult signedUp =
            send(browser, "POST", QUrl(server.origin() + u"/signup"_qs),
                 form.query(QUrl::FullyEncoded).toLatin1(), "application/x-www-form-urlencoded");
        QCOMPARE(signedUp.status, 303);
        const QString link = QString::fromUtf8(signedUp.header("Location"));
        QVERIFY(link.startsWith(u"kavex://auth?userId="_qs));

        // The account already holds two chats when the app hears of it. The link carries a
        // device key; the chats are kept under the account it stands for.
        const QString accountId =
            server.server->repository().accountByEmail(u"anna@example.org"_qs)->id;
        server.server->repository().createChat(accountId, u"Рецепт борща"_qs, {});
        server.server->repository().createChat(accountId, u"План отпуска"_qs, {});

        // The desktop hands the link to the running app.
        registry.get<DeepLinkListener>()->receive(link);
        // The account arrives some time after receive() returns. The condition is evaluated
        // repeatedly and has to test userInfo before it looks at the e-mail.
        QTRY_VERIFY_WITH_TIMEOUT(user.state().userInfo && user.state().userInfo->email, 10000);
        QCOMPARE(*user.state().userInfo->email, u"anna@example.org"_qs);

        landing->push(MacosSettingsModalRoute());
        card = qobject_cast<MacosSettingsModalPage*>(landing->topPage());
        settingsPage = qobject_cast<SettingsPage*>(card->nestedStack()->topPage());
        QTRY_VERIFY_WITH_TIMEOUT(!settingsPage->isBusy(), 10000);
        QCOMPARE(settingsPage->accountButton()->text(), u"anna@example.org"_qs);
        QTest::mouseClick(settingsPage->header()->button(), Qt::LeftButton);
        QTRY_COMPARE(landing->topRouteName(), QString::fromUtf16(MainRoute::kName));

        // Rename and remove from the drawer's context menu; the list shows the server's data.
        auto* drawer = window.findChild<MacosDrawerWidget*>();
        QVERIFY(drawer != nullptr);
        // Searches the rows as they are at the moment of the call and gives null when the name is
        // missing, so a wait that calls it repeatedly sees the list change.
        const auto rowNamed = [drawer](const QString& name) -> ChatItem* {
            for (ChatItem* item : drawer->historyList()->items()) {
                if (item->chat().name == name) {
                    return item;
                }
            }
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(rowNamed(u"Рецепт борща"_qs) != nullptr, 10000);
        QMenu* menu = rowNamed(u"Рецепт борща"_qs)->createContextMenu(); // the row owns it
        // Menu entries are picked by position, 0 for rename and 1 for remove, without showing the
        // menu. Reordering the menu would make the test trigger the wrong one.
        menu->actions()[0]->trigger();
        auto* rename = qobject_cast<RenameChatDialogPage*>(landing->topPage());
        QVERIFY(rename != nullptr);
        rename->field()->setText(u"Борщ по-киевски"_qs);
        QTest::mouseClick(rename->actionButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(rowNamed(u"Борщ по-киевски"_qs) != nullptr, 10000);
        // The old name has to be gone too; otherwise a second row under the new name would pass
        // for a rename.
        QVERIFY(rowNamed(u"Рецепт борща"_qs) == nullptr);

        menu = rowNamed(u"План отпуска"_qs)->createContextMenu();
        menu->actions()[1]->trigger();
        auto* remove = qobject_cast<BaseDialog*>(landing->topPage());
        QVERIFY(remove != nullptr);
        QTest::mouseClick(remove->actionButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(rowNamed(u"План отпуска"_qs) == nullptr, 10000);
        QCOMPARE(drawer->historyList()->items().size(), 1);
        // The drawer and the server are counted separately, so a row that vanished from the list
        // alone would not pass for a removed chat.
        QCOMPARE(server.server->repository().chatsOf(accountId).size(), 1);

        // Signing out returns to the anonymous identity and its empty history.
        landing->push(LogOutDialogRoute());
        QTest::mouseClick(qobject_cast<BaseDialog*>(landing->topPage())->actionButton(),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!user.state().userInfo || !user.state().userInfo->email, 10000);
        // The account still has one chat at this point, so an empty drawer shows that the list no
        // longer belongs to it.
        QTRY_VERIFY_WITH_TIMEOUT(drawer->historyList()->items().isEmpty(), 10000);
    }
};

QTEST_MAIN(TestSignInEndToEnd)
#include "tst_signin_e2e.moc"
