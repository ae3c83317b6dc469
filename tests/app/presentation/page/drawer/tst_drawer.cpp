// SPDX-License-Identifier: MIT
#include "platform/window/WindowChrome.h"
#include "presentation/controllers/MacosDrawerCubit.h"
#include "presentation/page/drawer/MacosChatAppbar.h"
#include "presentation/page/drawer/MacosResizableDrawer.h"
#include "presentation/page/landing/ControllerProvider.h"
#include "presentation/shared/HoverButton.h"
#include "presentation/style/Animations.h"

#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <memory>

using namespace kavex;

namespace {

// A main window holding the two panes, as the main page lays them out.
struct Window {
    // Members are destroyed in reverse order: first the window with the widgets inside it, then
    // the provider that supplied their cubit, then the registry the provider was built on.
    // Reordering these fields would leave widgets holding a dead cubit.
    ServiceRegistry registry{QStringLiteral("prod")};
    std::unique_ptr<ControllerProvider> controllers;
    QWidget window;
    // These three are borrowed. The cubit comes from the provider, while the drawer and the bar
    // belong to the window's widget tree.
    MacosDrawerCubit* cubit = nullptr;
    MacosResizableDrawer* drawer = nullptr;
    MacosChatAppbar* appbar = nullptr;

    explicit Window(int width = 800) {
        // The factory has to be registered before the read below asks the provider for the cubit.
        // The bar gets the provider and the drawer gets the cubit itself, and the tests rely on
        // both following the same one.
        registry.registerFactory<MacosDrawerCubit>(
            [] { return std::make_shared<MacosDrawerCubit>(); });
        controllers = std::make_unique<ControllerProvider>(registry);
        cubit = &controllers->read<MacosDrawerCubit>();
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        appbar = new MacosChatAppbar(*controllers);
        column->addWidget(appbar);
        column->addStretch();
        drawer = new MacosResizableDrawer(new QWidget, body, *cubit);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(drawer);
        window.setMinimumSize(600, 400); // what the start-up sets
        window.resize(width, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Drags the divider by dx pixels from its centre, a negative dx going left. Nothing is clamped
    // here, so a test can ask for more than the drawer allows and see where it stops.
    void dragDividerBy(int dx) const {
        // A splitter's handle 0 is always hidden; handle 1 is the one between the first and second
        // pane.
        QSplitterHandle* handle = drawer->splitter()->handle(1);
        const QPoint start = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        // The move is built by hand so that it reports the left button as held, without which the
        // handle ignores it.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(dx, 0)),
                         handle->mapToGlobal(QPointF(start + QPoint(dx, 0))), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(dx, 0));
    }

    // Steps the running animation by hand through its whole length and records the widths.
    QList<int> stepAnimation() const {
        QVariantAnimation* animation = drawer->animation();
        // Paused so that the clock can't move the animation between two steps; from here only
        // setCurrentTime does.
        animation->pause();
        QList<int> widths;
        const bool forwards = animation->direction() == QAbstractAnimation::Forward;
        for (int step = 0; step <= 10; ++step) {
            const int ms = animation->duration() * step / 10;
            // A backward animation runs from its full duration down to 0, so the time is mirrored.
            // With 250 ms, step 2 sets 50 forwards and 200 backwards. The last step lands on the
            // end in either direction, which makes Qt stop the animation, so whatever depends on
            // its finishing has happened when this returns.
            animation->setCurrentTime(forwards ? ms : animation->duration() - ms);
            widths << drawer->drawerWidth();
        }
        return widths;
    }
};

// Equal neighbours are accepted, because rounding to whole pixels can repeat a width: 300, 300,
// 150, 0 counts as decreasing. A list with fewer than two values passes.
bool isMonotonic(const QList<int>& values, bool decreasing) {
    for (qsizetype i = 1; i < values.size(); ++i) {
        if (decreasing ? values[i] > values[i - 1] : values[i] < values[i - 1]) {
            return false;
        }
    }
    return true;
}

} // namespace

// Drives the drawer through its cubit, its divider and the bar's buttons, then reads back widths,
// insets and opacities. Each test that needs a window builds its own Window. Animations are off
// unless a test turns them on, so in the other tests a toggle can be checked on the very next
// line.
class TstDrawer : public QObject {
    Q_OBJECT

private slots:
    // The switch is global and two tests turn it on, so it is set again before each test.
    void init() { animations::setEnabled(false); }

    void dividerDragsBetween250And300();
    void closingADrawerDraggedTo300ShrinksItTo0AndReopeningBringsIt250();
    void windowMinimumSizeFollowsTheDrawer();
    void openingInANarrowWindowWidensItTo600();
    void toggleMidwayReversesFromWhereTheAnimationIs();
    void menuGroupTogglesAndTheNewChatButtonFadesInAsTheDrawerCloses();
    void groupInsetClearsTheWindowButtonsOnlyWhereTheyOverlapAndNotInFullScreen();
    void logoShowsOnlyOnBarsWiderThan600();
};

void TstDrawer::dividerDragsBetween250And300() {
    Window w;
    QCOMPARE(w.drawer->drawerWidth(), 250);
    // 250 + 120 would be 370, so the drawer stops at 300; from there 200 to the left would be 100,
    // so it stops at 250.
    w.dragDividerBy(120);
    QCOMPARE(w.drawer->drawerWidth(), 300);
    w.dragDividerBy(-200);
    QCOMPARE(w.drawer->drawerWidth(), 250);
    QCOMPARE(w.drawer->splitter()->handleWidth(), 1);
}

void TstDrawer::closingADrawerDraggedTo300ShrinksItTo0AndReopeningBringsIt250() {
    // Turned on before the window is built and before the first toggle, so that both toggles below
    // are animated.
    animations::setEnabled(true);
    Window w;
    w.dragDividerBy(80);
    QCOMPARE(w.drawer->drawerWidth(), 300);

    w.cubit->toggle();
    QCOMPARE(w.drawer->animation()->duration(), 250);
    QCOMPARE(w.drawer->animation()->easingCurve().valueForProgress(0.5), 0.5); // ease-in-out
    // A straight line would also give 0.5 at the middle. Lying under 0.25 at a quarter of the way
    // is what shows the slow start.
    QVERIFY(w.drawer->animation()->easingCurve().valueForProgress(0.25) < 0.25);
    QCOMPARE(w.drawer->rememberedWidth(), 300.0);
    // The minimum has to go as soon as closing begins, or the pane could not shrink below 250.
    QCOMPARE(w.drawer->minimumDrawerWidth(), 0);
    const QList<int> closing = w.stepAnimation();
    QCOMPARE(closing.last(), 0);
    QVERIFY2(isMonotonic(closing, true), qPrintable(QDebug::toString(closing)));
    QVERIFY(closing[5] > 0 && closing[5] < 300); // smoothly, not in one jump
    // The cubit carries the progress as well, 0 for closed and 1 for open.
    QCOMPARE(w.cubit->state().animationValue, 0.0);

    w.cubit->toggle();
    QCOMPARE(w.drawer->minimumDrawerWidth(), 0); // until the opening has finished
    const QList<int> opening = w.stepAnimation();
    QVERIFY2(isMonotonic(opening, false), qPrintable(QDebug::toString(opening)));
    QCOMPARE(opening.last(), 250);
    QCOMPARE(w.cubit->state().animationValue, 1.0);
    // The last step finished the animation, and only then does the lower limit of 250 come back.
    QCOMPARE(w.drawer->minimumDrawerWidth(), 250);
}

void TstDrawer::windowMinimumSizeFollowsTheDrawer() {
    Window w;
    w.cubit->toggle();
    // With the drawer gone the window needs 250 less: 600 - 250 = 350. The minimum height stays as
    // it was.
    QCOMPARE(w.window.minimumSize(), QSize(350, 400));
    QCOMPARE(w.drawer->drawerWidth(), 0);
    w.window.resize(350, 400);
    QCOMPARE(w.window.width(), 350);
    w.window.resize(300, 300);
    // The request for 300 by 300 is raised to the minimum in both directions.
    QCOMPARE(w.window.size(), QSize(350, 400));
    w.cubit->toggle();
    QCOMPARE(w.window.minimumSize(), QSize(600, 400));
    // The window was 350 wide, so raising the minimum to 600 has to widen it too, leaving room for
    // the drawer at its full 250.
    QCOMPARE(w.window.width(), 600);
    QCOMPARE(w.drawer->drawerWidth(), 250);
}

void TstDrawer::openingInANarrowWindowWidensItTo600() {
    Window w;
    w.cubit->toggle();
    // 500 is possible only while the drawer is closed, when the minimum is 350. Reopening changes
    // the width alone and keeps the height of 450.
    w.window.resize(500, 450);
    QCOMPARE(w.window.width(), 500);
    w.cubit->toggle();
    QCOMPARE(w.window.size(), QSize(600, 450));
    // A window that is already wide keeps its width.
    w.cubit->toggle();
    w.window.resize(900, 450);
    w.cubit->toggle();
    QCOMPARE(w.window.width(), 900);
}

void TstDrawer::toggleMidwayReversesFromWhereTheAnimationIs() {
    animations::setEnabled(true);
    Window w;
    w.cubit->toggle();
    QVariantAnimation* animation = w.drawer->animation();
    // Held still at exactly half time, so the width read below does not depend on how fast the
    // machine is.
    animation->pause();
    animation->setCurrentTime(animation->duration() / 2);
    const int halfway = w.drawer->drawerWidth();
    QVERIFY(halfway > 0 && halfway < 250);
    // Resumed before the second toggle, so that the toggle meets a running animation, as it would
    // when a user clicks midway.
    animation->resume();
    w.cubit->toggle();
    // The same animation turns round instead of a new one starting. Closing ran forwards, so
    // running back to time 0 ends at the open width.
    QCOMPARE(animation->direction(), QAbstractAnimation::Backward);
    QVERIFY(QTest::qWaitFor([&] { return animation->state() == QAbstractAnimation::Stopped; }));
    QCOMPARE(w.drawer->drawerWidth(), 250);
    QCOMPARE(w.drawer->minimumDrawerWidth(), 250);
    QVERIFY(w.cubit->state().isOpen);
}

void TstDrawer::menuGroupTogglesAndTheNewChatButtonFadesInAsTheDrawerCloses() {
    Window w;
    QCOMPARE(w.appbar->newChatOpacity(), 0.0);
    // Invisible, the new-chat button is part of the toggle: the tap closes the drawer.
    HoverButton* newChat = w.appbar->newChatButton();
    // In window coordinates, because the click is sent to the window and not to the button. Qt
    // then picks the widget under the point itself, which is what lets the tap reach the toggle.
    const QPoint onNewChat = newChat->mapTo(&w.window, newChat->rect().center());
    QTest::mouseClick(w.window.windowHandle(), Qt::LeftButton, {}, onNewChat);
    QVERIFY(!w.cubit->state().isOpen);
    QCOMPARE(w.appbar->newChatOpacity(), 1.0);
    QTest::mouseClick(w.appbar->menuGroup(), Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(w.cubit->state().isOpen);
    QCOMPARE(w.appbar->newChatOpacity(), 0.0);
}

void TstDrawer::groupInsetClearsTheWindowButtonsOnlyWhereTheyOverlapAndNotInFullScreen() {
    QCOMPARE(window_chrome::windowButtonsInset(true), 0);
    // The expected inset depends on the platform: 87 where the window buttons are drawn over the
    // content, otherwise 0. The rest of the test compares with the value read from window_chrome,
    // so it holds in both cases.
    QCOMPARE(window_chrome::windowButtonsInset(false),
             window_chrome::drawsWindowButtonsOverContent() ? 87 : 0);
    Window w;
    const int closedInset = window_chrome::windowButtonsInset(false);
    QCOMPARE(w.appbar->groupInset(), 0); // the open drawer covers the buttons' corner
    w.cubit->toggle();
    QCOMPARE(w.appbar->groupInset(), closedInset);
    QCOMPARE(w.appbar->menuGroup()->x(), MacosChatAppbar::kSidePadding + closedInset);
    w.window.showFullScreen();
    // The window system may switch to full screen some time after the call, so the test waits
    // until the bar has noticed.
    QVERIFY(QTest::qWaitFor([&] { return w.appbar->isFullScreen(); }));
    QCOMPARE(w.appbar->groupInset(), 0);
    QCOMPARE(w.appbar->menuGroup()->x(), MacosChatAppbar::kSidePadding);
    w.window.showNormal();
    // Waits for the way back as well, so the window is not destroyed halfway through the change.
    QVERIFY(QTest::qWaitFor([&] { return !w.appbar->isFullScreen(); }));
}

void TstDrawer::logoShowsOnlyOnBarsWiderThan600() {
    Window w(1200);
    w.cubit->toggle(); // the bar takes the whole width but the divider's
    const int divider = w.drawer->splitter()->handleWidth();
    // With the divider 1 pixel wide, windows of 601 and 602 give bars of 600 and 601, the two
    // widths on either side of the limit. At exactly 600 the logo is still hidden.
    w.window.resize(600 + divider, 500);
    QCOMPARE(w.appbar->width(), 600);
    QVERIFY(!w.appbar->showsLogo());
    QVERIFY(!w.appbar->logo()->isVisible());
    w.window.resize(601 + divider, 500);
    QCOMPARE(w.appbar->width(), 601);
    QVERIFY(w.appbar->showsLogo());
    QVERIFY(w.appbar->logo()->isVisible());
}

QTEST_MAIN(TstDrawer)
#include "tst_drawer.moc"
