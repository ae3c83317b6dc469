// SPDX-License-Identifier: MIT
#include "presentation/router/AppRouter.h"
#include "presentation/router/DialogRoute.h"
#include "presentation/router/RouteStack.h"
#include "presentation/router/Routes.h"
#include "presentation/style/Animations.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

using namespace kavex;

namespace {

QString name(const char16_t* routeName) {
    return QString::fromUtf16(routeName);
}

// A page that hosts the nested stack of its route, as the landing shell and the settings
// container do.
QWidget* nestedHost(const QString& routeName, RouteStack& stack) {
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    host->setParent(&stack); // inside the tree before the nested initial page is built
    // The nested stack is a child of the host and the host a child of the outer stack, so they are
    // destroyed together. The route has to be in the table, as the result of find() is
    // dereferenced here.
    layout->addWidget(new RouteStack(stack.router(), *stack.router().find(routeName), host));
    return host;
}

QWidget* card(const QString& text) {
    auto* label = new QLabel(text);
    // At 200 by 100 in an 800 by 600 window the card leaves the barrier visible all around, which
    // the click and fade tests rely on.
    label->setFixedSize(200, 100);
    // The label fills its background with the white set below. Without that it would paint its
    // text alone, and the fade test would read the brightness of whatever lies behind the card.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
    return label;
}

// The whole table with simple pages: labels for leaves, nested stacks where the table has
// children.
struct Window {
    // Declared before root and so destroyed after it: the stacks are widgets inside root and refer
    // to the router.
    AppRouter router;
    QWidget root;
    RouteStack* stack = nullptr;

    Window() {
        for (const char16_t* route : {LandingRoute::kName, MacosSettingsModalRoute::kName}) {
            // The factory runs after the loop has moved on, so the lambda keeps its own copy of
            // the name.
            router.setPageFactory(name(route),
                                  [r = name(route)](const PageRouteInfo&, RouteStack& s) {
                                      return nestedHost(r, s);
                                  });
        }
        for (const char16_t* route :
             {MainRoute::kName, LogOutDialogRoute::kName, SettingsRoute::kName}) {
            router.setPageFactory(name(route), [r = name(route)](const PageRouteInfo&,
                                                                 RouteStack&) { return card(r); });
        }
        router.setPageFactory(
            name(RemoveChatDialogRoute::kName), [](const PageRouteInfo& info, RouteStack&) {
                // Puts the argument on the label, which lets a test read back what reached the
                // page.
                return card(info.argsAs<RemoveChatDialogRouteArgs>()->chatInfo.name);
            });
        router.setPageFactory(
            name(SettingsAccountRoute::kName), [](const PageRouteInfo& info, RouteStack&) {
                return card(
                    info.argsAs<SettingsAccountRouteArgs>()->userInfo.email.value_or(QString()));
            });
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        // Builds the landing page and the main page inside it at once, so their factories have to
        // be registered before this call.
        stack = router.createRootStack(&root);
        layout->addWidget(stack);
        root.resize(800, 600);
        root.show();
        // A failure here returns from the constructor only. The test body still runs, with the
        // failure already recorded.
        QVERIFY(QTest::qWaitForWindowExposed(&root));
    }

    // The stack inside the landing shell, where the tests open their dialogs. It is asked of the
    // root stack on each call, not stored.
    [[nodiscard]] RouteStack* landing() const { return stack->activeChildStack(); }
};

ChatInfo chatNamed(const QString& chatName) {
    ChatInfo chat;
    chat.id = QStringLiteral("c1");
    chat.name = chatName;
    return chat;
}

} // namespace

// Tests the route table on its own and then the stacks built from it. Except for the table test,
// each one creates its own Window, pushes or pops routes and compares the stack's route names,
// depth and visible widgets.
class TstAppRouter : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test, so the one that switches animations on does not slow down or upset a
    // later one.
    void init() { animations::setEnabled(false); }

    void tableListsTheRoutesInOrderWithTheirPathsAndInitialChildren();
    void startOpensLandingAndInsideItMain();
    void dialogOpensWithItsArgumentsAboveTheMainPage();
    void tappingTheBarrierClosesTheDialogButTappingTheCardDoesNot();
    void settingsPagesSwapInsideTheDialogAndTheFirstOneClosesIt();
    void popUntilMainClosesEveryDialogAbove();
    void aRouteWithoutItsArgumentsOrWithAFailingPageOpensAnEmptyPage();
    void dialogFadesInThenShowsTheLivePage();
};

void TstAppRouter::tableListsTheRoutesInOrderWithTheirPathsAndInitialChildren() {
    AppRouter router;
    QCOMPARE(router.routes().size(), 1);
    const RouteDefinition& landing = router.routes().first();
    QCOMPARE(landing.path, QStringLiteral("/landing"));
    QVERIFY(landing.initial);
    QStringList children;
    // Joins name and path into one string, so a single comparison covers order, names and paths
    // together.
    for (const RouteDefinition& child : landing.children) {
        children << child.name + QLatin1Char(' ') + child.path;
    }
    QCOMPARE(children,
             QStringList({"RemoveChatDialogRoute remove_chat", "RenameChatDialogRoute rename_chat",
                          "LogOutDialogRoute log_out",
                          "MacosSettingsModalRoute macos_settings_modal_page", "MainRoute main"}));
    // The main page stands last among the children and is still the initial one, so being initial
    // does not depend on the position in the table.
    QCOMPARE(landing.initialChild()->name, QStringLiteral("MainRoute"));
    QCOMPARE(landing.child(QStringLiteral("LogOutDialogRoute"))->kind, RouteKind::dialog);
    const RouteDefinition* settings = router.find(QStringLiteral("MacosSettingsModalRoute"));
    QCOMPARE(settings->children.size(), 3);
    QCOMPARE(settings->initialChild()->name, QStringLiteral("SettingsRoute"));
    QCOMPARE(router.find(QStringLiteral("SettingsAccountRoute"))->kind, RouteKind::page);
    QCOMPARE(router.find(QStringLiteral("SettingsShortcutsRoute"))->kind, RouteKind::page);
}

void TstAppRouter::startOpensLandingAndInsideItMain() {
    Window window;
    QCOMPARE(window.stack->routeNames(), QStringList({"LandingRoute"}));
    QVERIFY(window.landing() != nullptr);
    QCOMPARE(window.landing()->routeNames(), QStringList({"MainRoute"}));
    // The active stack is the innermost one: the landing stack here, and the card's own stack once
    // the settings are open.
    QCOMPARE(window.router.activeStack(), window.landing());
    QVERIFY(!window.landing()->maybePop()); // nothing above the landing shell to close
}

void TstAppRouter::dialogOpensWithItsArgumentsAboveTheMainPage() {
    Window window;
    RouteStack* landing = window.landing();
    QWidget* main = landing->topPage();
    // Pushed from the main page itself: the landing stack is the nearest one.
    RouteStack::of(main)->push(RemoveChatDialogRoute({chatNamed(QStringLiteral("Рецепты"))}));
    QCOMPARE(landing->routeNames(), QStringList({"MainRoute", "RemoveChatDialogRoute"}));
    // For a dialog the entry widget is the overlay that covers the stack, and page() is the card
    // inside it. The page alone would say nothing about the barrier.
    auto* overlay = qobject_cast<DialogRoute*>(landing->topEntryWidget());
    QVERIFY(overlay != nullptr);
    QCOMPARE(qobject_cast<QLabel*>(overlay->page())->text(), QStringLiteral("Рецепты"));
    QVERIFY(main->isVisible()); // the dialog dims the page, it does not replace it
    QCOMPARE(overlay->geometry(), landing->rect());
    // With the stack at 800 by 600, a centred 200 by 100 card starts at (300, 250). Both
    // rectangles then have their centre at (399, 299) in QRect's whole-number arithmetic.
    QCOMPARE(overlay->pageRect().center(), overlay->rect().center());
}

void TstAppRouter::tappingTheBarrierClosesTheDialogButTappingTheCardDoesNot() {
    Window window;
    RouteStack* landing = window.landing();
    landing->push(LogOutDialogRoute());
    auto* overlay = qobject_cast<DialogRoute*>(landing->topEntryWidget());
    QTest::mouseClick(overlay->page(), Qt::LeftButton); // a label: the press bubbles up
    QCOMPARE(landing->depth(), 2);
    // Sent to the overlay itself, not to the label, so the overlay has to notice from the position
    // that the press falls on the card.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->pageRect().center());
    QCOMPARE(landing->depth(), 2);
    // The point (5, 5) is well outside the card, which starts near (300, 250), so it hits the
    // barrier.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(landing->routeNames(), QStringList({"MainRoute"}));
    QVERIFY(QTest::qWaitFor([&] { return overlay == nullptr || !overlay->isVisible(); }));
}

void TstAppRouter::settingsPagesSwapInsideTheDialogAndTheFirstOneClosesIt() {
    Window window;
    RouteStack* landing = window.landing();
    landing->push(MacosSettingsModalRoute());
    RouteStack* settings = landing->activeChildStack();
    QVERIFY(settings != nullptr);
    QCOMPARE(window.router.activeStack(), settings);
    QCOMPARE(settings->routeNames(), QStringList({"SettingsRoute"}));
    QWidget* settingsPage = settings->topPage();

    UserInfo user;
    user.email = QStringLiteral("ada@example.org");
    // The nearest stack above the settings page is the card's own, so the account page opens
    // inside the card and the landing stack keeps its depth of 2.
    RouteStack::of(settingsPage)->push(SettingsAccountRoute({user}));
    QCOMPARE(settings->routeNames(), QStringList({"SettingsRoute", "SettingsAccountRoute"}));
    QCOMPARE(qobject_cast<QLabel*>(settings->topPage())->text(), *user.email);
    QVERIFY(!settingsPage->isVisible()); // replaced inside the same card
    QCOMPARE(landing->depth(), 2);

    QVERIFY(settings->maybePop()); // the account page's back control
    QCOMPARE(settings->routeNames(), QStringList({"SettingsRoute"}));
    QVERIFY(settingsPage->isVisible());
    // The card's stack has just its first page left, so the request passes to the landing stack,
    // which removes the whole card. On the landing stack with the main page alone the same call
    // gives false.
    QVERIFY(RouteStack::of(settingsPage)->maybePop()); // closing the first page closes the card
    QCOMPARE(landing->routeNames(), QStringList({"MainRoute"}));
}

void TstAppRouter::popUntilMainClosesEveryDialogAbove() {
    Window window;
    RouteStack* landing = window.landing();
    landing->push(MacosSettingsModalRoute());
    // Pushed on the landing stack, not on the card's, so it counts there: main page, settings card
    // and log-out dialog make 3.
    landing->push(LogOutDialogRoute());
    QCOMPARE(landing->depth(), 3);
    // popUntil() is given the path from the table, "main", and not the route name "MainRoute".
    RouteStack::of(landing->topPage())->popUntil(QStringLiteral("main"));
    QCOMPARE(landing->routeNames(), QStringList({"MainRoute"}));
    // From inside a nested stack that has no such path, the stack above does the popping.
    landing->push(MacosSettingsModalRoute());
    landing->activeChildStack()->popUntil(QStringLiteral("main"));
    QCOMPARE(landing->routeNames(), QStringList({"MainRoute"}));
}

void TstAppRouter::aRouteWithoutItsArgumentsOrWithAFailingPageOpensAnEmptyPage() {
    Window window;
    RouteStack* landing = window.landing();
    // The expected message has to be announced before the push that prints it. QtTest compares the
    // text exactly and fails the test if the message does not come.
    QTest::ignoreMessage(QtCriticalMsg, "Router: RenameChatDialogRoute needs its argument record");
    landing->push(PageRouteInfo(QStringLiteral("RenameChatDialogRoute")));
    QCOMPARE(landing->depth(), 2);
    QVERIFY(qobject_cast<DialogRoute*>(landing->topEntryWidget())->page()->children().isEmpty());

    // Replaces the factory registered by Window. Pages are built when they are pushed, so the
    // change takes effect with the next push.
    window.router.setPageFactory(QStringLiteral("LogOutDialogRoute"),
                                 [](const PageRouteInfo&, RouteStack&) -> QWidget* {
                                     throw std::runtime_error("no card today");
                                 });
    QTest::ignoreMessage(QtCriticalMsg, "Router: building LogOutDialogRoute failed: no card today");
    landing->push(LogOutDialogRoute());
    // The exception stays inside the router: the route still opens, with an empty page in place of
    // the one that failed.
    QCOMPARE(landing->depth(), 3);

    QTest::ignoreMessage(QtWarningMsg, "Router: no stack opens the route NoSuchRoute");
    // A name that is not in the table is a different case: it yields a warning instead of a
    // critical message, and nothing is pushed, so the depth stays at 3.
    landing->push(PageRouteInfo(QStringLiteral("NoSuchRoute")));
    QCOMPARE(landing->depth(), 3);
}

void TstAppRouter::dialogFadesInThenShowsTheLivePage() {
    // Has to come after init(), which switched animations off, and before the push whose fade is
    // being watched.
    animations::setEnabled(true);
    Window window;
    RouteStack* landing = window.landing();
    landing->push(LogOutDialogRoute());
    auto* overlay = qobject_cast<DialogRoute*>(landing->topEntryWidget());
    // Read right after the push, when the fade has barely begun. The wait below lets it pass 0.3,
    // so that the card is bright enough to measure.
    QVERIFY(overlay->presence() < 0.5);
    QVERIFY(!overlay->page()->isVisible()); // a scaled picture of it is drawn meanwhile
    QVERIFY(QTest::qWaitFor([&] { return overlay->presence() > 0.3; }, 2000));
    const QImage frame = window.root.grab().toImage();
    const QPoint centre = overlay->mapTo(&window.root, overlay->rect().center());
    // The white card comes close to a grey value of 255, while the barrier darkens what it covers.
    // 200 leaves room for a fade that is not finished.
    QVERIFY(qGray(frame.pixel(centre)) > 200); // the card, not the barrier
    const QPoint corner(frame.width() - 3, frame.height() - 3);
    QVERIFY(qGray(frame.pixel(corner)) < qGray(frame.pixel(centre))); // dimmed around it
    QVERIFY(QTest::qWaitFor([&] { return overlay->page()->isVisible(); }, 2000));
    // Once the live page is shown, the fade must have reached its exact end value, not one close
    // to it.
    QCOMPARE(overlay->presence(), 1.0);

    // The overlay is destroyed when its closing fade ends. The QPointer turns null at that moment,
    // which the last wait uses as the sign.
    QPointer<DialogRoute> leaving = overlay;
    QVERIFY(landing->maybePop());
    QCOMPARE(landing->depth(), 1); // the stack changes at once, the picture fades after
    QVERIFY(leaving->isExiting());
    QVERIFY(QTest::qWaitFor([&] { return leaving.isNull(); }, 2000));
}

QTEST_MAIN(TstAppRouter)
#include "tst_approuter.moc"
