// SPDX-License-Identifier: MIT
#include "StartupPreload.h"
#include "presentation/shared/AppLogo.h"
#include "presentation/shared/BundledFonts.h"
#include "presentation/style/AppTextStyles.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>

using namespace kavex;

// Checks the fonts, splash logo and window icon that StartupPreload prepares on other threads.
// waitForFonts(), takeSplashLogo() and finish() are where the main thread collects the results,
// and the logo and the icon are each handed over once. Registered fonts belong to the whole
// process, so they outlast the preload object and are seen by later tests.
class TstStartupPreload : public QObject {
    Q_OBJECT

private slots:
    void theMainThreadDrawsWithTheFacesRegisteredElsewhere();
    void drawsTheSplashLogoForItsScreenAndHandsItOverOnce();
    void leavesTheMonospaceFacesToTheFirstAnswer();
    void givesTheWindowIconAtEverySizeOnce();
    void endsCleanlyWhenNeverFinished();
    void qtsOwnTextTakesTheAppFamilyAtThePlatformSize();
};

void TstStartupPreload::theMainThreadDrawsWithTheFacesRegisteredElsewhere() {
    StartupPreload preload;
    preload.waitForFonts(); // the thread may still be building the font database
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Onest")));
    QFont body(QStringLiteral("Onest"));
    body.setPixelSize(15);
    // QFontInfo names the font really matched, so a substitute would show up here.
    QCOMPARE(QFontInfo(body).family(), QStringLiteral("Onest"));
}

void TstStartupPreload::drawsTheSplashLogoForItsScreenAndHandsItOverOnce() {
    // 160 logical pixels at a ratio of 2.0 make an image of 320 by 320, whose middle is pixel 160,
    // 160.
    StartupPreload preload(QSize(160, 160), 2.0);
    const QImage logo = preload.takeSplashLogo();
    QCOMPARE(logo.size(), QSize(320, 320));
    QCOMPARE(logo.devicePixelRatio(), 2.0);
    QVERIFY(logo.hasAlphaChannel());
    QVERIFY(qAlpha(logo.pixel(160, 160)) > 0); // drawn, not only cleared
    QVERIFY(preload.takeSplashLogo().isNull());
    QVERIFY(StartupPreload().takeSplashLogo().isNull()); // none asked for
}

void TstStartupPreload::leavesTheMonospaceFacesToTheFirstAnswer() {
    StartupPreload preload;
    // Collects the preload's results before the check, so a missing family cannot mean merely that
    // it is not registered yet. The icon is not needed here.
    static_cast<void>(preload.finish());
    const QString mono = QStringLiteral("Roboto Mono");
    // Holds as long as nothing earlier in this process has registered the monospace faces.
    QVERIFY(!QFontDatabase::families().contains(mono));
    QVERIFY(registerBundledMonospaceFonts().contains(mono));
    QVERIFY(QFontDatabase::families().contains(mono));
    // The family is still reported although the preload has already registered it.
    QVERIFY(registerBundledFonts().contains(QStringLiteral("Onest")));
}

void TstStartupPreload::givesTheWindowIconAtEverySizeOnce() {
    StartupPreload preload;
    const QIcon icon = preload.finish();
    QVERIFY(!icon.isNull());
    for (const int edge : AppLogo::kIconSizes) {
        QVERIFY2(icon.availableSizes().contains(QSize(edge, edge)),
                 qPrintable(QString::number(edge)));
    }
    // The first call gave the icon away, so a second one gets a null icon.
    QVERIFY(preload.finish().isNull());
}

void TstStartupPreload::endsCleanlyWhenNeverFinished() {
    // The start-up may end (a failed configuration) before anything waits for the threads.
    { StartupPreload preload; }
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Onest")));
}

void TstStartupPreload::qtsOwnTextTakesTheAppFamilyAtThePlatformSize() {
    // Taken before the change, both to compare the size and to put the font back.
    const QFont platform = QApplication::font();
    StartupPreload preload;
    static_cast<void>(preload.finish());
    useAppFamilyForApplicationFont();
    // Runs on every way out, including a failed QCOMPARE, so later tests do not inherit the
    // changed font.
    const auto restore = qScopeGuard([&platform] { QApplication::setFont(platform); });
    QCOMPARE(QFontInfo(QApplication::font()).family(), QString(kAppFontFamily));
    // The family changes, but the point size stays the platform's.
    QCOMPARE(QApplication::font().pointSizeF(), platform.pointSizeF());
    // A text edit lays out its empty document with the application font before its own is set.
    const QPlainTextEdit edit;
    QCOMPARE(QFontInfo(edit.document()->defaultFont()).family(), QString(kAppFontFamily));
}

QTEST_MAIN(TstStartupPreload)
#include "tst_startuppreload.moc"
