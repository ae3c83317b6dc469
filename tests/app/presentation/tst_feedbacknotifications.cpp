// SPDX-License-Identifier: MIT
#include "presentation/notifications/FeedbackNotificationProvider.h"
#include "presentation/notifications/FeedbackPopup.h"
#include "presentation/notifications/FeedbackToast.h"
#include "presentation/style/Animations.h"
#include "presentation/theme/AppThemeData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <memory>

using namespace kavex;

namespace {

// A plain screen with a dialog-like overlay inside it, as the router will stack them.
struct Window {
    // Owned here, so the layer disappears with its test's Window and cannot be found by the next
    // test. The screen is a raw pointer that is handed to the layer and not deleted here.
    std::unique_ptr<FeedbackNotificationProvider> layer;
    QWidget* screen = nullptr;

    explicit Window(int width = 800, int height = 600) {
        screen = new QWidget;
        layer = std::make_unique<FeedbackNotificationProvider>(screen);
        layer->resize(width, height);
        // Needed for showFeedbackPopup to find the layer: one that has not been shown does not
        // count as current.
        layer->show();
    }
};

// Drags the toast vertically by the given steps, then releases it.
void drag(FeedbackNotificationProvider& layer, std::initializer_list<int> steps) {
    FeedbackToast* toast = layer.toast();
    const QPoint local = toast->rect().center();
    // Tracked in global coordinates because the toast moves under the pointer during the drag.
    QPointF global = toast->mapToGlobal(QPointF(local));
    auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // The local position is worked out anew for each event from where the toast is now.
        // sendEvent delivers at once, so callers can check the result right after drag returns.
        QMouseEvent event(type, toast->mapFromGlobal(global), global, button, buttons, {});
        QApplication::sendEvent(toast, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    for (const int step : steps) {
        global.ry() += step;
        // A move event names no button that changed; the held one appears only in the button set.
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

} // namespace

// Drives the notification layer through its public calls and through synthetic mouse events sent
// to its toast. Most checks look at two values: slideValue, which is 0 when hidden and 1 when
// fully shown, and dragOffset, the vertical pull in pixels, which is negative upwards.
class TstFeedbackNotifications : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test. With animations off, values jump to their end and can be checked
    // straight after a call; the one test that needs motion turns them on, and this turns them off
    // again for the next.
    void init() { animations::setEnabled(false); }

    void popupWithoutALayerOnScreenDoesNothing();
    void showSlidesTheToastDownAndErrorsCarryTheWarningIcon();
    void toastWidthIsNinetyPercentUpTo500_data();
    void toastWidthIsNinetyPercentUpTo500();
    void releasingAboveTheFlickDistanceSpringsBackAndBeyondItSlidesAway_data();
    void releasingAboveTheFlickDistanceSpringsBackAndBeyondItSlidesAway();
    void dragsStayBetweenMinus200AndZero();
    void springBackTakes200msAndSlideIn400ms();
    void toastLeavesThreeSecondsAfterTheFirstOfTwoShows();
    void toastIsDrawnAboveADialogOverlay();
};

void TstFeedbackNotifications::popupWithoutALayerOnScreenDoesNothing() {
    // No layer exists yet, so these calls only have to return without harm.
    showFeedbackPopup("Сообщение скопировано");
    showErrorFeedbackPopup();
    // This layer exists but is never shown, so the popup below must pass it over.
    FeedbackNotificationProvider hidden(new QWidget);
    QCOMPARE(FeedbackNotificationProvider::current(), nullptr);
    showFeedbackPopup("Сообщение скопировано");
    QCOMPARE(hidden.slideValue(), 0.0);
    QVERIFY(!hidden.toast()->isVisible());
}

void TstFeedbackNotifications::showSlidesTheToastDownAndErrorsCarryTheWarningIcon() {
    Window window;
    QCOMPARE(FeedbackNotificationProvider::current(), window.layer.get());
    // At rest the toast is parked 200 pixels above its shown position of 12, at -188.
    QCOMPARE(window.layer->toastRect().top(), 12 - 200);

    showFeedbackPopup("Спасибо за оценку");
    QCOMPARE(window.layer->slideValue(), 1.0);
    QVERIFY(window.layer->toast()->isVisible());
    QCOMPARE(window.layer->toast()->geometry().top(), 12);
    QCOMPARE(window.layer->toast()->iconName(), QStringLiteral("tick"));
    QCOMPARE(window.layer->message(), QStringLiteral("Спасибо за оценку"));

    // Replaces the tick message while the toast is still up. No text is given, so the default
    // error message is expected.
    showErrorFeedbackPopup(window.screen);
    QVERIFY(window.layer->isError());
    QCOMPARE(window.layer->toast()->iconName(), QStringLiteral("warning"));
    QCOMPARE(window.layer->message(), QStringLiteral("Произошла ошибка!"));

    window.layer->dismiss();
    QCOMPARE(window.layer->slideValue(), 0.0);
    QVERIFY(!window.layer->toast()->isVisible());
    // Already hidden: nothing more to do.
    window.layer->dismiss();
    QCOMPARE(window.layer->slideValue(), 0.0);
}

// The cap takes over at about 555: 90 percent of 555 is 499.5, which must come out as 500, so
// cutting off the fraction would fail that row. 1200 would give 1080 and is held at 500.
void TstFeedbackNotifications::toastWidthIsNinetyPercentUpTo500_data() {
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("toastWidth");
    QTest::newRow("400 wide") << 400 << 360;
    QTest::newRow("1200 wide") << 1200 << 500;
    QTest::newRow("555 wide, exactly at the cap") << 555 << 500;
}

void TstFeedbackNotifications::toastWidthIsNinetyPercentUpTo500() {
    QFETCH(int, windowWidth);
    QFETCH(int, toastWidth);
    Window window(windowWidth, 500);
    window.layer->show("Сообщение скопировано");
    const QRect toast = window.layer->toast()->geometry();
    QCOMPARE(toast.width(), toastWidth);
    const int leftGap = toast.left();
    // Adds left and width because QRect::right() is one less than the true edge.
    const int rightGap = windowWidth - (toast.left() + toast.width());
    // An odd remainder cannot be split evenly: 555 - 500 = 55 leaves gaps of 27 and 28.
    QVERIFY(qAbs(leftGap - rightGap) <= 1);
}

// 19 and 20 lie on either side of the flick distance, which itself counts as a flick; 200 is the
// furthest a toast can be pulled.
void TstFeedbackNotifications::
    releasingAboveTheFlickDistanceSpringsBackAndBeyondItSlidesAway_data() {
    QTest::addColumn<int>("pulled");
    QTest::addColumn<bool>("dismissed");
    QTest::newRow("19 px springs back") << 19 << false;
    QTest::newRow("20 px slides away") << 20 << true;
    QTest::newRow("200 px slides away") << 200 << true;
}

void TstFeedbackNotifications::releasingAboveTheFlickDistanceSpringsBackAndBeyondItSlidesAway() {
    QFETCH(int, pulled);
    QFETCH(bool, dismissed);
    Window window;
    window.layer->show("Сообщение скопировано");
    // Split into two moves so that the offsets have to add up. The halves keep odd totals exact:
    // 19 becomes -10 and -9.
    drag(*window.layer, {-(pulled - pulled / 2), -(pulled / 2)});
    QCOMPARE(window.layer->slideValue(), dismissed ? 0.0 : 1.0);
    QCOMPARE(window.layer->toast()->isVisible(), !dismissed);
    // The pull is cleared after both outcomes, so the next toast starts from its normal place.
    QCOMPARE(window.layer->dragOffset(), 0.0);
}

// Steps count from the previous pointer position, even when the previous move was refused. The
// pointer ends at 30 - 150 - 60 - 50 + 40 = -190 from the press, while the offset is -150 - 50 +
// 40 = -160, because the first and third moves are dropped.
void TstFeedbackNotifications::dragsStayBetweenMinus200AndZero() {
    Window window;
    window.layer->show("Сообщение скопировано");
    FeedbackToast* toast = window.layer->toast();
    const QPoint local = toast->rect().center();
    QPointF global = toast->mapToGlobal(QPointF(local));
    auto move = [&](int dy) {
        global.ry() += dy;
        QMouseEvent event(QEvent::MouseMove, toast->mapFromGlobal(global), global, Qt::NoButton,
                          Qt::LeftButton, {});
        QApplication::sendEvent(toast, &event);
    };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), global, Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(toast, &press);

    move(30); // pulling down does not move it
    QCOMPARE(window.layer->dragOffset(), 0.0);
    QCOMPARE(toast->geometry().top(), 12);
    move(-150);
    QCOMPARE(window.layer->dragOffset(), -150.0);
    QCOMPARE(toast->geometry().top(), 12 - 150);
    move(-60); // would pass -200: ignored whole
    QCOMPARE(window.layer->dragOffset(), -150.0);
    move(-50); // lands exactly on -200
    QCOMPARE(window.layer->dragOffset(), -200.0);
    move(40);
    QCOMPARE(window.layer->dragOffset(), -160.0);
}

void TstFeedbackNotifications::springBackTakes200msAndSlideIn400ms() {
    animations::setEnabled(true);
    Window window;
    QElapsedTimer clock;
    clock.start();
    window.layer->show("Сообщение скопировано");
    QVERIFY(window.layer->isSliding());
    QTest::qWait(150);
    // On a slow machine the wait may overrun the 400 ms slide, so the halfway position is checked
    // only if there is time left.
    if (clock.elapsed() < 350) {
        const int top = window.layer->toast()->geometry().top();
        QVERIFY2(top > 12 - 200 && top < 12, qPrintable(QString::number(top)));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!window.layer->isSliding(), 2000);
    // Allows 10 ms for timer inaccuracy; the spring-back check below does the same with 190.
    QVERIFY(clock.elapsed() >= 390);
    QCOMPARE(window.layer->toast()->geometry().top(), 12);

    // Pulls 19 pixels in total, one short of a flick, so the toast springs back.
    drag(*window.layer, {-10, -9});
    clock.restart();
    QVERIFY(window.layer->isSpringingBack());
    QTest::qWait(80);
    if (clock.elapsed() < 180) {
        QVERIFY(window.layer->dragOffset() < 0.0 && window.layer->dragOffset() > -19.0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(window.layer->dragOffset(), 0.0, 1000);
    QVERIFY(clock.elapsed() >= 190);
    QCOMPARE(window.layer->slideValue(), 1.0);

    // A flick slides it away from where it was let go.
    drag(*window.layer, {-25});
    QVERIFY(window.layer->isSliding());
    QTest::qWait(100);
    // Above 12 - 25 = -13 means that it went on upwards from the release point; a jump back to 12
    // before sliding would fail here.
    QVERIFY(window.layer->toast()->geometry().top() < 12 - 25);
    QTRY_VERIFY_WITH_TIMEOUT(!window.layer->toast()->isVisible(), 2000);
    QCOMPARE(window.layer->dragOffset(), 0.0);
}

void TstFeedbackNotifications::toastLeavesThreeSecondsAfterTheFirstOfTwoShows() {
    Window window;
    QElapsedTimer clock;
    clock.start();
    window.layer->show("Сообщение скопировано");
    QTest::qWait(1500);
    // The second message takes over the toast but does not extend the first one's three seconds.
    window.layer->showError("Что-то пошло не так");
    QCOMPARE(window.layer->message(), QStringLiteral("Что-то пошло не так"));
    QVERIFY(window.layer->isError());
    QTRY_VERIFY_WITH_TIMEOUT(window.layer->slideValue() == 0.0, 4000);
    const qint64 hiddenAt = clock.elapsed();
    // The upper bound separates the two timers: the first ends at 3000 ms, the second only at 1500
    // + 3000 = 4500. The lower bound leaves 50 ms for an early timer.
    QVERIFY2(hiddenAt >= 2950 && hiddenAt < 4000, qPrintable(QString::number(hiddenAt)));
    // The second timer later finds it hidden and leaves it so.
    QTest::qWait(int(4700 - hiddenAt));
    // By now about 4700 ms have passed, so the second timer has run out as well.
    QCOMPARE(window.layer->slideValue(), 0.0);
    QVERIFY(!window.layer->toast()->isVisible());
}

void TstFeedbackNotifications::toastIsDrawnAboveADialogOverlay() {
    Window window(600, 400);
    QVERIFY(QTest::qWaitForWindowExposed(window.layer.get()));
    auto* dialog = new QWidget(window.screen);
    // A plain child widget paints no background by default, and without one there would be nothing
    // black for the toast to cover.
    dialog->setAutoFillBackground(true);
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, Qt::black);
    dialog->setPalette(palette);
    dialog->setGeometry(window.screen->rect());
    dialog->show();
    dialog->raise();

    window.layer->show("Сообщение скопировано");
    const QPoint inside = window.layer->toast()->geometry().center();
    // childAt returns the topmost visible child at that point, so it shows the real stacking
    // order.
    QWidget* hit = window.layer->childAt(inside);
    QVERIFY(hit == window.layer->toast());

    // A dialog opened while the toast is up stays below it too.
    auto* later = new QWidget(window.layer.get());
    later->setGeometry(window.layer->rect());
    later->show();
    // Lets posted events be handled before the order is checked again.
    QCoreApplication::processEvents();
    QVERIFY(window.layer->childAt(inside) == window.layer->toast());

    QImage image(window.layer->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    window.layer->render(&image);
    // Left of the icon the toast's white card covers the black dialog.
    const QRect toast = window.layer->toast()->geometry();
    const QColor card = image.pixelColor(toast.left() + 40, toast.top() + 3);
    QCOMPARE(card, AppThemeData::light().backgroundWhite);
}

QTEST_MAIN(TstFeedbackNotifications)
#include "tst_feedbacknotifications.moc"
