// SPDX-License-Identifier: MIT
#include "presentation/page/settings/AccountButton.h"
#include "presentation/page/settings/MacosSettingsModalPage.h"
#include "presentation/page/settings/SettingsAccountPage.h"
#include "presentation/page/settings/SettingsHeader.h"
#include "presentation/page/settings/SettingsItem.h"
#include "presentation/page/settings/SettingsList.h"
#include "presentation/page/settings/SettingsPage.h"
#include "presentation/shared/CustomButton.h"
#include "presentation/shared/CustomProgressIndicator.h"
#include "support/ScreensFixture.h"

#include <QDesktopServices>
#include <QUrlQuery>

using namespace kavex;
using namespace kavex::test;

// Stands for the desktop's browser.
class Browser : public QObject {
    Q_OBJECT
public:
    // Links pile up in the order they were asked for. The tests check the count and then index
    // from 0, so the list has to be emptied between tests.
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this slot by the name given in initTestCase() and passes it one QUrl,
    // so a rename or a changed parameter breaks the lookup at run time, not at compile time.
    void open(const QUrl& url) { opened << url; }
};

// Drives the settings card inside a full set of screens. A test builds fresh screens with
// openSettings(), clicks the widgets and reads the outcome from the landing stack, from the card's
// nested stack or from the links that _browser recorded.
class TestSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreensFixture> _app;
    Browser _browser;

    // With std::nullopt no record is added for "temp-user-c1", which is the state the sign-in
    // tests need. Configuration and profile are settled before show(), so the screens do not see
    // them change underneath.
    void openSettings(std::optional<UserInfo> profile, bool withConfig = true) {
        _app = std::make_unique<ScreensFixture>();
        if (!withConfig) {
            _app->config->config.reset();
        }
        if (profile) {
            _app->remote->profiles[u"temp-user-c1"_qs] = *profile;
        }
        _app->show();
        _app->landing().push(MacosSettingsModalRoute());
    }
    // Gives null when the landing stack's top page is not the settings modal, for example while
    // the log-out dialog lies over it.
    [[nodiscard]] RouteStack* card() const {
        auto* modal = qobject_cast<MacosSettingsModalPage*>(_app->landing().topPage());
        return modal != nullptr ? modal->nestedStack() : nullptr;
    }
    // Looks the page up afresh on each call and gives null once another page, such as the account
    // page, is on top of the card. A test has to be back on the first page before it follows the
    // pointer.
    [[nodiscard]] SettingsPage* settingsPage() const {
        return card() != nullptr ? qobject_cast<SettingsPage*>(card()->topPage()) : nullptr;
    }

private slots:
    // Covers the http scheme alone. QDesktopServices keeps the bare pointer, so the registration
    // has to end before _browser is destroyed; cleanupTestCase() sees to that.
    void initTestCase() { QDesktopServices::setUrlHandler(u"http"_qs, &_browser, "open"); }
    void init() { _browser.opened.clear(); }
    // QtTest calls this after a failed test too, so the next one does not meet leftover screens.
    void cleanup() { _app.reset(); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(u"http"_qs); }

    void theCardKeepsItsWidthAndItsDistanceFromTheWindowEdges() {
        openSettings(std::nullopt);
        auto* modal = qobject_cast<MacosSettingsModalPage*>(_app->landing().topPage());
        QVERIFY(modal != nullptr);
        QCOMPARE(modal->width(), 343);
        QCOMPARE(modal->height(), 560);
        _app->window.resize(900, 500);
        // The test passes the new window size on to the root stack by hand. The card then gets 500
        // - 2 * 55 = 390, less than its usual 560, so here the height gives way.
        _app->root->setGeometry(_app->window.rect());
        QTRY_COMPARE(modal->height(), 500 - 2 * 55);
    }

    void theBusyIndicatorStaysUntilTheConfigurationArrives() {
        openSettings(UserInfo{u"temp-user-c1"_qs, u"a@b.c"_qs, {}}, false);
        QTRY_VERIFY(_app->read<UserCubit>().state().isLoaded);
        QTest::qWait(50); // the configuration fetch has failed by now
        QVERIFY(settingsPage()->isBusy());
        QVERIFY(settingsPage()->busyIndicator()->isVisible());
        // The entry does not exist while the page is busy, which is why other tests wait for
        // isBusy() to turn false before they use accountButton().
        QVERIFY(settingsPage()->accountButton() == nullptr);
        QVERIFY(settingsPage()->header()->isVisible());
    }

    // The rows walk down the fallback: e-mail first, then name, then a fixed text. The pages
    // differ in the last row alone, where the first page offers signing in and the account page
    // shows a plain title.
    void theAccountEntryNamesTheUserOnBothPages_data() {
        QTest::addColumn<UserInfo>("profile");
        QTest::addColumn<QString>("settingsLabel");
        QTest::addColumn<QString>("accountLabel");
        QTest::newRow("e-mail and name")
            << UserInfo{u"temp-user-c1"_qs, u"a@b.c"_qs, u"Аня"_qs} << u"a@b.c"_qs << u"a@b.c"_qs;
        QTest::newRow("name only")
            << UserInfo{u"temp-user-c1"_qs, {}, u"Аня"_qs} << u"Аня"_qs << u"Аня"_qs;
        QTest::newRow("neither") << UserInfo{u"temp-user-c1"_qs, {}, {}} << u"Войти"_qs
                                 << u"Аккаунт"_qs;
    }
    void theAccountEntryNamesTheUserOnBothPages() {
        QFETCH(UserInfo, profile);
        QFETCH(QString, settingsLabel);
        QFETCH(QString, accountLabel);
        openSettings(profile);
        QTRY_VERIFY(!settingsPage()->isBusy());
        AccountButton* entry = settingsPage()->accountButton();
        QCOMPARE(entry->text(), settingsLabel);
        QVERIFY(entry->showsArrow());
        QTest::mouseClick(entry, Qt::LeftButton);
        auto* account = qobject_cast<SettingsAccountPage*>(card()->topPage());
        QVERIFY(account != nullptr);
        QCOMPARE(account->accountButton()->text(), accountLabel);
        QVERIFY(!account->accountButton()->showsArrow());

        QTest::mouseClick(account->removeAccountButton(), Qt::LeftButton);
        QCOMPARE(_browser.opened.size(), 1);
        QCOMPARE(_browser.opened[0].path(), u"/contacts"_qs);
        // The support entry of the settings list leads to /contacts as well, so the path is not
        // enough and the topic is checked too.
        QCOMPARE(QUrlQuery(_browser.opened[0]).queryItemValue(u"topic"_qs), u"remove-user"_qs);

        QTest::mouseClick(account->header()->button(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<SettingsPage*>(card()->topPage()) != nullptr);
    }

    void aLongEmailIsElidedAndNeverWidensTheCard() {
        const QString email =
            u"very.long.address.of.a.patient.user.of.kavex@subdomain.example.org"_qs;
        openSettings(UserInfo{u"temp-user-c1"_qs, email, u"Аня"_qs});
        QTRY_VERIFY(!settingsPage()->isBusy());
        auto* modal = qobject_cast<MacosSettingsModalPage*>(_app->landing().topPage());
        // A failed check in here returns from the lambda, not from the test, so the lines after
        // the call still run; QtTest records the failure all the same.
        const auto checkEntry = [modal](AccountButton* entry) {
            QCOMPARE(modal->width(), 343);
            QCOMPARE(entry->text().size() > 40, true);
            QVERIFY(entry->shownText().endsWith(QChar(0x2026)));
            QVERIFY(entry->shownText().size() < entry->text().size());
            // The whole entry, its arrow included, lies inside the card.
            const QRect inCard(entry->mapTo(modal, QPoint(0, 0)), entry->size());
            QVERIFY2(
                modal->rect().contains(inCard),
                qPrintable(
                    u"entry %1 wide in a card of %2"_qs.arg(inCard.right()).arg(modal->width())));
        };
        QWidget* cross = settingsPage()->findChild<SettingsHeader*>()->button();
        QVERIFY(modal->rect().contains(QRect(cross->mapTo(modal, QPoint(0, 0)), cross->size())));
        checkEntry(settingsPage()->accountButton());
        QTest::mouseClick(settingsPage()->accountButton(), Qt::LeftButton);
        auto* account = qobject_cast<SettingsAccountPage*>(card()->topPage());
        QVERIFY(account != nullptr);
        QTRY_VERIFY(account->isVisible());
        checkEntry(account->accountButton());
    }

    void signingInOpensTheBrowserAndClosesTheSettings() {
        openSettings(std::nullopt);
        QTRY_VERIFY(!settingsPage()->isBusy());
        QCOMPARE(settingsPage()->accountButton()->text(), u"Войти"_qs);
        QTest::mouseClick(settingsPage()->accountButton(), Qt::LeftButton);
        QCOMPARE(_browser.opened.size(), 1);
        QCOMPARE(_browser.opened[0].path(), u"/login"_qs);
        QCOMPARE(_browser.opened[0].host(), u"127.0.0.1"_qs);
        QVERIFY(_app->read<OAuthCubit>().isListening());
        QTRY_COMPARE(_app->landing().topRouteName(), QString::fromUtf16(MainRoute::kName));
    }

    void theLinksOpenTheirWebsitePages() {
        openSettings(std::nullopt);
        QTRY_VERIFY(!settingsPage()->isBusy());
        QStringList texts, paths;
        // settingsPage() is evaluated once, before the first click. The last click puts another
        // page on top, and from then on the helper would give null.
        for (SettingsItem* item : settingsPage()->settingsList()->items()) {
            texts << item->text();
            // Clicks 2 pixels in from the top right corner, to show that the row reacts there and
            // not just on its text.
            QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(item->width() - 2, 2));
        }
        for (const QUrl& url : std::as_const(_browser.opened)) {
            paths << url.path();
        }
        QCOMPARE(texts, (QStringList{u"Условия использования"_qs, u"Написать в поддержку"_qs,
                                     u"Сайт Кавекс"_qs, u"Сочетания клавиш"_qs}));
        QCOMPARE(paths, (QStringList{u"/tos"_qs, u"/contacts"_qs, u"/"_qs}));
        // The last entry opens a page of the card, not the website.
        QCOMPARE(card()->topRouteName(), QString::fromUtf16(SettingsShortcutsRoute::kName));
    }

    void theCrossClosesTheWholeCardAndLogOutIsOfferedOnTheAccountPage() {
        openSettings(UserInfo{u"temp-user-c1"_qs, u"a@b.c"_qs, {}});
        QTRY_VERIFY(!settingsPage()->isBusy());
        QTest::mouseClick(settingsPage()->accountButton(), Qt::LeftButton);
        auto* account = qobject_cast<SettingsAccountPage*>(card()->topPage());
        QTest::mouseClick(account->logOutButton(), Qt::LeftButton);
        QCOMPARE(_app->landing().topRouteName(), QString::fromUtf16(LogOutDialogRoute::kName));
        // Takes away the log-out dialog alone. The account page beneath is still the card's top
        // page, so the pointer to it stays usable.
        _app->landing().maybePop();
        QTest::mouseClick(account->header()->button(), Qt::LeftButton);
        QTest::mouseClick(settingsPage()->header()->button(), Qt::LeftButton);
        QTRY_COMPARE(_app->landing().topRouteName(), QString::fromUtf16(MainRoute::kName));
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
