// SPDX-License-Identifier: MIT
#include "core/Controller.h"
#include "presentation/page/landing/ControllerProvider.h"
#include "presentation/page/landing/DrawerControlWidget.h"
#include "presentation/page/landing/LandingPage.h"
#include "presentation/router/AppRouter.h"
#include "presentation/router/RouteStack.h"
#include "presentation/router/Routes.h"
#include "presentation/style/Animations.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace kavex;

namespace {

struct Counts {
    int created = 0;
    int closed = 0;
};

// Stands for any screen controller: counts how often the registry builds and closes one.
class ProbeCubit : public Controller<int> {
public:
    // Keeps a reference to the counts, which must outlive the controller because close writes to
    // them.
    explicit ProbeCubit(Counts& counts)
        : Controller<int>(0)
        , _counts(counts) {
        ++_counts.created;
    }
    // isClosed is asked before the base class runs, so closing a controller that is already closed
    // is not counted twice.
    void close() override {
        if (!isClosed()) {
            ++_counts.closed;
        }
        Controller<int>::close();
    }
    void bump() { setState(state() + 1); }

private:
    Counts& _counts;
};

// A second registered type that nobody reads by accident: it shows that creating one controller
// leaves the others alone.
class OtherCubit : public Controller<int> {
public:
    OtherCubit()
        : Controller<int>(0) {}
};

// A page that reads the probe controller when it is built, or not.
QWidget* page(RouteStack& stack, bool readsProbe, ProbeCubit** seen) {
    // The lookup starts from the stack because the new page has no parent yet. seen must be
    // non-null when readsProbe is true; it receives a borrowed pointer.
    if (readsProbe) {
        *seen = &ControllerProvider::of(&stack)->read<ProbeCubit>();
    }
    auto* widget = new QWidget;
    widget->setFixedSize(100, 100);
    return widget;
}

// Members are destroyed in reverse order, so the window and its pages go first while the router,
// the registry and the counts they use still exist. Keep that order when adding members. The
// factories capture this, so a Shell must stay where it was built.
struct Shell {
    Counts counts;
    ServiceRegistry registry{QStringLiteral("prod")};
    AppRouter router;
    QWidget window;
    ProbeCubit* readByDialog = nullptr;
    ProbeCubit* readBySettings = nullptr;

    Shell() {
        registry.registerFactory<ProbeCubit>(
            [this] { return std::make_shared<ProbeCubit>(counts); });
        registry.registerFactory<OtherCubit>([] { return std::make_shared<OtherCubit>(); });
        router.setPageFactory(QString::fromUtf16(LandingRoute::kName),
                              [this](const PageRouteInfo&, RouteStack&) {
                                  return new LandingPage(router, registry);
                              });
        router.setPageFactory(
            QString::fromUtf16(MainRoute::kName),
            [](const PageRouteInfo&, RouteStack& s) { return page(s, false, nullptr); });
        router.setPageFactory(
            QString::fromUtf16(LogOutDialogRoute::kName),
            [this](const PageRouteInfo&, RouteStack& s) { return page(s, true, &readByDialog); });
        router.setPageFactory(
            QString::fromUtf16(MacosSettingsModalRoute::kName),
            [this](const PageRouteInfo&, RouteStack& s) { return page(s, true, &readBySettings); });
        auto* layout = new QVBoxLayout(&window);
        // The root stack is created after all page factories are set, so the landing page and its
        // nested main page can be built.
        layout->addWidget(router.createRootStack(&window));
        window.resize(600, 400);
        window.show();
    }

    // Dialogs are pushed onto the nested stack, so the landing page stays on top of the root
    // stack. The result is null if another kind of page is there.
    [[nodiscard]] LandingPage* landing() const {
        return qobject_cast<LandingPage*>(router.rootStack()->topPage());
    }
};

} // namespace

class TstLandingPage : public QObject {
    Q_OBJECT

private slots:
    void init() { animations::setEnabled(false); }

    void aControllerIsNotCreatedUntilAScreenBelowReadsIt();
    void dialogsReadTheSameControllerAsTheMainPage();
    void removingTheShellClosesEveryControllerItCreated();
    void hidingTheSlideOutDrawerTakesTheFocusOnlyWhenItWasShown();
};

void TstLandingPage::aControllerIsNotCreatedUntilAScreenBelowReadsIt() {
    Shell shell;
    QVERIFY(shell.landing() != nullptr);
    QCOMPARE(shell.landing()->nestedStack()->routeNames(), QStringList({"MainRoute"}));
    // The main page was built without reading the probe, so nothing has been created; the dialog
    // pushed below reads it while being built, which raises the count to 1.
    QCOMPARE(shell.counts.created, 0);
    QVERIFY(!shell.landing()->controllers().has<ProbeCubit>());
    shell.landing()->nestedStack()->push(LogOutDialogRoute());
    QCOMPARE(shell.counts.created, 1);
    QVERIFY(shell.landing()->controllers().has<ProbeCubit>());
    QVERIFY(!shell.landing()->controllers().has<OtherCubit>());
}

void TstLandingPage::dialogsReadTheSameControllerAsTheMainPage() {
    Shell shell;
    RouteStack* stack = shell.landing()->nestedStack();
    // This first read creates the controller; the dialogs must then get the same address.
    ProbeCubit& fromMain = ControllerProvider::of(stack->topPage())->read<ProbeCubit>();
    // Raises the state from 0 to 1, a mark that the second dialog must see after the first has
    // come and gone.
    fromMain.bump();
    stack->push(LogOutDialogRoute());
    stack->maybePop();
    stack->push(MacosSettingsModalRoute());
    QCOMPARE(shell.readByDialog, &fromMain);
    QCOMPARE(shell.readBySettings, &fromMain);
    QCOMPARE(shell.readBySettings->state(), 1);
    QCOMPARE(shell.counts.created, 1);
}

void TstLandingPage::removingTheShellClosesEveryControllerItCreated() {
    Shell shell;
    ProbeCubit& probe = shell.landing()->controllers().read<ProbeCubit>();
    OtherCubit& other = shell.landing()->controllers().read<OtherCubit>();
    // Counts the controllers created so far, here the two just read.
    QCOMPARE(shell.landing()->controllers().count(), 2);
    QPointer<OtherCubit> otherAlive = &other;
    Q_UNUSED(probe);
    delete shell.landing();
    // Two controllers go away but the count is 1, because OtherCubit does not report to it. Its
    // end is seen through the QPointer, which turns null when the object is deleted.
    QCOMPARE(shell.counts.closed, 1);
    QVERIFY(otherAlive.isNull()); // the shell held the last reference
}

void TstLandingPage::hidingTheSlideOutDrawerTakesTheFocusOnlyWhenItWasShown() {
    Shell shell;
    auto* field = new QLineEdit(shell.landing()->nestedStack()->topPage());
    field->show();
    shell.window.activateWindow();
    field->setFocus();
    // Focus arrives only once the window is active, which the window system may grant with a
    // delay.
    QVERIFY(QTest::qWaitFor([&] { return field->hasFocus(); }));
    DrawerControlWidget* control = DrawerControlWidget::of(field);
    QCOMPARE(control, shell.landing()->drawerControl());
    QVERIFY(!control->isDrawerShown());
    control->hideDrawer(); // already hidden: nothing changes
    QVERIFY(field->hasFocus());
    control->showDrawer();
    QVERIFY(!field->hasFocus());
    // Showing the drawer took the focus, so it is given back here to let hideDrawer take it again.
    field->setFocus();
    control->hideDrawer();
    QVERIFY(!field->hasFocus());
    QVERIFY(!control->isDrawerShown());
}

// Provides the main function for this test class, which runs each private slot as a test apart
// from init.
QTEST_MAIN(TstLandingPage)
#include "tst_landingpage.moc"
