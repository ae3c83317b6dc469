// SPDX-License-Identifier: MIT
#include "MainWindow.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace kavex;

namespace {

// A window with one field, shown and focused, as after start-up.
struct Shown {
    MainWindow window;
    // setCentralWidget() hands the field to the window, which deletes it; nothing else may.
    QLineEdit* field = new QLineEdit;

    Shown() {
        window.setCentralWidget(field);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

class TstMainWindow : public QObject {
    Q_OBJECT

private slots:
    void ctrlWClosesTheWindowAndTheNextLaunchBringsItBack();
    void ctrlShiftWAndPlainLettersLeaveTheWindowOpen();
    void ctrlQQuits();
    void theFirstPaintIsAnnouncedOnce();
};

// The key goes to the focused field, so the shortcut must work while text is being edited. The
// window is hidden and not destroyed, which lets bringToFront() show it again.
void TstMainWindow::ctrlWClosesTheWindowAndTheNextLaunchBringsItBack() {
    Shown shown;
    QTest::keyClick(shown.field, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(shown.window.isHidden());
    shown.window.bringToFront();
    QVERIFY(shown.window.isVisible());
}

void TstMainWindow::ctrlShiftWAndPlainLettersLeaveTheWindowOpen() {
    Shown shown;
    QTest::keyClick(shown.field, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(shown.window.isVisible());
    shown.field->clearFocus();
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // A new key event starts out accepted; without this the check below would pass even if the
    // window did nothing.
    letter.ignore();
    QApplication::sendEvent(&shown.window, &letter);
    QVERIFY(letter.isAccepted()); // taken, so it goes no further and makes no sound
    QVERIFY(shown.window.isVisible());
}

void TstMainWindow::ctrlQQuits() {
    Shown shown;
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    // The zero timer fires once exec() is running, as the comment below requires.
    QTimer::singleShot(0, [&] { QTest::keyClick(shown.field, Qt::Key_Q, Qt::ControlModifier); });
    // quit() ends only a running application loop: run one, with a way out if it never ends.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
    // 0 comes from the quit, 7 from the fallback timer.
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(quitting.count(), 1);
}

void TstMainWindow::theFirstPaintIsAnnouncedOnce() {
    MainWindow window;
    QSignalSpy painted(&window, &MainWindow::firstFramePainted);
    window.show();
    QVERIFY(painted.wait(5000));
    // Asks for a second paint, and the short wait lets it happen; the count must stay at one.
    window.update();
    QTest::qWait(50);
    QCOMPARE(painted.count(), 1);
}

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
