// SPDX-License-Identifier: MIT
#include "core/ServiceRegistry.h"
#include "infrastructure/storage/PreferenceStore.h"
#include "main/AppEntry.h"
#include "main/ErrorHooks.h"
#include "main/KavexApp.h"
#include "main/PreAppScreen.h"
#include "main/RegisterModule.h"
#include "presentation/controllers/ChatCubit.h"
#include "presentation/controllers/MacosDrawerCubit.h"
#include "presentation/page/drawer/MacosChatAppbar.h"
#include "presentation/page/landing/ControllerProvider.h"
#include "presentation/page/main/MainPage.h"
#include "presentation/router/AppRouter.h"
#include "presentation/router/RouteStack.h"
#include "presentation/shared/HoverButton.h"
#include "presentation/style/Animations.h"
#include "presentation/theme/AppThemeBuilder.h"

#include <QMainWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace kavex;

namespace {

// Runs the real start-up through appMain and checks what it leaves behind: the routes, the title
// bar, the theme, or a reported failure. Startup prepares the environment and the preference file,
// and the work then goes on in the event loop, so tests wait for the ready or failed signal of
// PreAppScreen before they look at the result. Two tests need no Startup and call the error hooks
// and buildOrEmpty directly. The captured messages sit in a global because a Qt message handler is
// a plain function that cannot carry state.
QStringList gPrinted;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    gPrinted << message;
}

// The real start-up in a window of its own, with a throw-away preference store and a
// backend address nobody listens on (the greeting needs no backend).
struct Startup {
    // Members are destroyed from the last to the first: the window goes before the registry, and
    // the folder with the preference file goes last. Keep this order when adding members.
    QTemporaryDir dir;
    ServiceRegistry registry{QStringLiteral("prod")};
    QMainWindow window;
    // Set by appMain and not deleted here.
    PreAppScreen* screen = nullptr;

    explicit Startup(const QProcessEnvironment& extra = {}, const QString& storedTheme = {}) {
        const QString prefs = dir.filePath(QStringLiteral("prefs.ini"));
        if (!storedTheme.isEmpty()) {
            // The temporary QSettings is destroyed at the end of the statement and writes the file
            // then, so the theme is on disk before the start-up begins.
            QSettings(prefs, QSettings::IniFormat)
                .setValue(QStringLiteral("app_theme_key"), storedTheme);
        }
        // Starts out empty, so the variables of the machine running the test are not in it.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KAVEX_SETTINGS"), QString()); // no user file
        environment.insert(QStringLiteral("KAVEX_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
        // Inserted last, so that a test's own entries replace the defaults above, such as the
        // empty KAVEX_SETTINGS.
        environment.insert(extra);
        // The factory copies prefs, which is local to this constructor, so it can still be called
        // after the constructor has returned.
        screen = appMain(window, registry, environment,
                         RegisterModule([prefs] { return PreferenceStore::open(prefs); }));
    }
};

} // namespace

class TstStartup : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each test function. With animations off, a test can check the state
    // right after a click.
    void init() { animations::setEnabled(false); }

    void theGlobalHandlerDropsOnlyTheIgnoredAssertion();
    void aWidgetThatFailsToBuildBecomesAnEmptyOne();
    void configurationEndsWithTheRootShowingTheMainPage();
    void theTitleBarOpensTheSettingsCardAndStartsANewChat();
    void theThemeIsReadFromTheStoredValue();
    void anInvalidSettingsFileIsReportedInsteadOfLeavingABlankWindow();
};

void TstStartup::theGlobalHandlerDropsOnlyTheIgnoredAssertion() {
    // The order matters: capture goes in first, so the hooks installed next have it as the handler
    // they pass messages on to.
    QtMessageHandler testHandler = qInstallMessageHandler(capture);
    installErrorHooks(); // chains to capture()
    gPrinted.clear();
    qCritical("ASSERT failure: '_selectionStartsInScrollable': is not true");
    qCritical("ASSERT failure: 'index < length' is not true");
    qWarning("a plain warning");
    // Put back before the comparison, because a failing QCOMPARE returns at once and would leave
    // the hooks installed for the tests that follow.
    qInstallMessageHandler(testHandler);
    QCOMPARE(gPrinted,
             QStringList({"ASSERT failure: 'index < length' is not true", "a plain warning"}));
    // The name may stand anywhere in the text; the words around it do not matter.
    QVERIFY(isIgnoredError(QStringLiteral("x _selectionStartsInScrollable y")));
}

void TstStartup::aWidgetThatFailsToBuildBecomesAnEmptyOne() {
    QTest::ignoreMessage(QtCriticalMsg, "Building the card failed: broken");
    // The exception does not get out: its text and the given description go into the critical
    // message, and the caller receives a plain widget that it owns.
    std::unique_ptr<QWidget> built(buildOrEmpty(
        []() -> QWidget* { throw std::runtime_error("broken"); }, QStringLiteral("the card")));
    QVERIFY(built != nullptr);
    QVERIFY(built->children().isEmpty());
}

void TstStartup::configurationEndsWithTheRootShowingTheMainPage() {
    Startup startup;
    QVERIFY(!startup.screen->configured());
    // Created before the event loop runs, so the signal cannot slip by. The check above shows that
    // the constructor returns with the configuration still to be done.
    QSignalSpy ready(startup.screen, &PreAppScreen::ready);
    QVERIFY(ready.wait(10000));
    QVERIFY(startup.screen->configured());
    QCOMPARE(startup.window.minimumSize(), QSize(600, 400));
    auto* root = qobject_cast<KavexApp*>(startup.screen->root());
    QVERIFY(root != nullptr);
    // Routes are nested: the root stack holds LandingRoute, and the active stack is the one inside
    // it, with MainRoute on top.
    QCOMPARE(root->router().rootStack()->routeNames(), QStringList({"LandingRoute"}));
    RouteStack* landing = root->router().activeStack();
    QCOMPARE(landing->routeNames(), QStringList({"MainRoute"}));
    QVERIFY(qobject_cast<MainPage*>(landing->topPage()) != nullptr);
    QVERIFY(startup.registry.isRegistered<AppRouter>());
    startup.window.show();
    QCOMPARE(startup.window.windowTitle(), QStringLiteral("Кавекс!"));
}

void TstStartup::theTitleBarOpensTheSettingsCardAndStartsANewChat() {
    Startup startup;
    QSignalSpy ready(startup.screen, &PreAppScreen::ready);
    QVERIFY(ready.wait(10000));
    startup.window.resize(1000, 700);
    startup.window.show();
    auto* root = qobject_cast<KavexApp*>(startup.screen->root());
    RouteStack* landing = root->router().activeStack();
    auto* main = qobject_cast<MainPage*>(landing->topPage());
    MacosChatAppbar* bar = main->appbar();

    // The click puts the modal route on the landing stack. The modal brings a stack of its own,
    // which becomes the active one and shows SettingsRoute, hence the two checks on different
    // stacks.
    QTest::mouseClick(bar->settingsButton(), Qt::LeftButton);
    QCOMPARE(landing->topRouteName(), QStringLiteral("MacosSettingsModalRoute"));
    QCOMPARE(root->router().activeStack()->topRouteName(), QStringLiteral("SettingsRoute"));
    // Takes the modal off again, so that the clicks below meet the main page.
    QVERIFY(landing->maybePop());

    ControllerProvider* controllers = ControllerProvider::of(main);
    QVERIFY(controllers->has<ChatCubit>()); // the chat screen reads it when the main page is built
    QTest::mouseClick(bar->menuGroup(), Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(!controllers->read<MacosDrawerCubit>().state().isOpen);
    QTest::mouseClick(bar->newChatButton(), Qt::LeftButton);
    QVERIFY(controllers->has<ChatCubit>());
    // After the click a ChatCubit must still be there, with no answer in progress.
    QVERIFY(!controllers->read<ChatCubit>().state().inProgress);
}

void TstStartup::theThemeIsReadFromTheStoredValue() {
    Startup startup({}, QStringLiteral("{\"app_theme\":\"dark\"}"));
    QSignalSpy ready(startup.screen, &PreAppScreen::ready);
    QVERIFY(ready.wait(10000));
    startup.window.show();
    auto* root = qobject_cast<KavexApp*>(startup.screen->root());
    // Polled for up to five seconds, since the stored theme may be applied some time after ready.
    QVERIFY(QTest::qWaitFor(
        [&] { return root->themeBuilder()->manager().mode() == AppThemeMode::dark; }, 5000));
}

void TstStartup::anInvalidSettingsFileIsReportedInsteadOfLeavingABlankWindow() {
    // A folder separate from the one in Startup, because the bad file must exist before Startup is
    // constructed.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("deployment.json"));
    QFile bad(file);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // Valid JSON, but with a number where the address should be text, so it is the check of the
    // value that fails and not the parser.
    bad.write(R"({"baseUrl": 42})");
    bad.close();
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("KAVEX_SETTINGS"), file);
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("^Start-up failed: .*baseUrl")));
    Startup startup(environment);
    // Made after the constructor has returned, so this relies on the failure being signalled from
    // the event loop and not from within appMain.
    QSignalSpy failed(startup.screen, &PreAppScreen::failed);
    QVERIFY(failed.wait(5000));
    // The signal carries the error text, which must name the key at fault.
    QVERIFY2(failed.first().first().toString().contains(QStringLiteral("baseUrl")),
             qPrintable(failed.first().first().toString()));
    QVERIFY(!startup.screen->configured());
}

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
