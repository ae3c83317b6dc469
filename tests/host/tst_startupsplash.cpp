// SPDX-License-Identifier: MIT
#include "MainWindow.h"
#include "StartupSplash.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QSplashScreen>
#include <QTest>

using namespace kavex;

// Follows the splash from StartupSplash::show() to its deletion: its size, the moment it goes, and
// the two callbacks that show() accepts. Each test holds it through a QPointer, which turns null
// once the widget is destroyed, so a hidden splash can be told from a deleted one. It is ended
// through finish(), closeOnFirstFrame() or a plain close(), and the tests then wait for the
// deletion.
class TstStartupSplash : public QObject {
    Q_OBJECT

private slots:
    void showsTheLogoAndGoesWhenTheWindowIsUp();
    void staysUntilTheWindowsFirstFrame();
    void goesWhenStartUpFails();
    void tellsOfItsFirstPaintOnce();
    void asksForTheLogoOnceItsWindowExists();
};

void TstStartupSplash::showsTheLogoAndGoesWhenTheWindowIsUp() {
    const QPointer<QSplashScreen> splash = StartupSplash::show();
    QVERIFY(splash);
    QVERIFY(splash->isVisible());
    // Compared in logical pixels, so a pixmap with more physical pixels on a scaled screen still
    // matches.
    QCOMPARE(splash->pixmap().deviceIndependentSize().toSize(),
             QSize(StartupSplash::kLogoSize, StartupSplash::kLogoSize));
    QCOMPARE(splash->size(), QSize(StartupSplash::kLogoSize, StartupSplash::kLogoSize));

    MainWindow window;
    window.show();
    splash->finish(&window);
    // Right after finish() the splash may be hidden but not yet deleted, so either state passes
    // here.
    QVERIFY(splash.isNull() || !splash->isVisible());
    QTRY_VERIFY(splash.isNull()); // its bitmap and window go with it
    QVERIFY(window.isVisible());
}

void TstStartupSplash::staysUntilTheWindowsFirstFrame() {
    const QPointer<QSplashScreen> splash = StartupSplash::show();
    MainWindow window;
    // Must be set up before window.show(), or the first frame could go uncounted.
    QSignalSpy painted(&window, &MainWindow::firstFramePainted);
    StartupSplash::closeOnFirstFrame(splash, window);
    QCoreApplication::processEvents();
    QVERIFY(splash && splash->isVisible()); // no window drawn yet: nothing may show through

    window.show();
    QTRY_COMPARE(painted.count(), 1);
    QTRY_VERIFY(splash.isNull());
    QVERIFY(window.isVisible());
}

void TstStartupSplash::goesWhenStartUpFails() {
    const QPointer<QSplashScreen> splash = StartupSplash::show();
    QVERIFY(splash);
    splash->close();
    QTRY_VERIFY(splash.isNull());
}

void TstStartupSplash::tellsOfItsFirstPaintOnce() {
    int painted = 0;
    const QPointer<QSplashScreen> splash = StartupSplash::show([&painted] { ++painted; });
    QTRY_COMPARE(painted, 1);
    // Forces a second paint, which must not call the callback again.
    splash->repaint();
    QCoreApplication::processEvents();
    QCOMPARE(painted, 1);
    splash->close();
    QTRY_VERIFY(splash.isNull());
}

void TstStartupSplash::asksForTheLogoOnceItsWindowExists() {
    bool windowMade = false;
    const auto logo = [&windowMade] {
        // Runs inside show(): a splash with a windowHandle() proves that the native window came
        // before the logo was asked for.
        for (QWidget* shown : QApplication::topLevelWidgets()) {
            windowMade = windowMade || (qobject_cast<QSplashScreen*>(shown) != nullptr &&
                                        shown->windowHandle() != nullptr);
        }
        // Twice the logical size at a ratio of 2, so the pixmap has doubled pixels while the
        // widget keeps logoSize().
        QImage image(2 * StartupSplash::logoSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(2.0);
        return image;
    };
    const QPointer<QSplashScreen> splash = StartupSplash::show({}, logo);
    QVERIFY(windowMade);
    // The window was made translucent before there was a logo to tell QSplashScreen so.
    QVERIFY(splash->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(splash->pixmap().size(), 2 * StartupSplash::logoSize());
    QCOMPARE(splash->size(), StartupSplash::logoSize());
    splash->close();
    QTRY_VERIFY(splash.isNull());
}

QTEST_MAIN(TstStartupSplash)
#include "tst_startupsplash.moc"
