// SPDX-License-Identifier: MIT
#include "presentation/style/Animations.h"
#include "presentation/theme/AppTheme.h"
#include "presentation/theme/AppThemeBuilder.h"
#include "presentation/theme/AppThemeManager.h"
#include "presentation/theme/StoredThemeMode.h"
#include "presentation/theme/SystemColorScheme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace kavex;

// Exercises the path from stored text to visible colours: a reader coroutine yields optional text,
// AppThemeManager turns it into a mode and a palette, and AppTheme animates the widgets below it
// towards that palette. SystemColorScheme supplies the brightness while the mode is system,
// through a probe the tests can replace. Themes attach to widgets and are looked up from a
// descendant upwards, so the last tests build small widget trees. Animations are on by default
// here, and tests that need immediate colours turn them off themselves.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(kavex::AppThemeMode)

namespace {

// Wraps fixed text as a reader. The coroutine never awaits anything, so its result is ready
// without an event loop and callers can check the mode right after initialize().
StoredThemeReader readerOf(std::optional<QString> text) {
    return [text]() -> QCoro::Task<std::optional<QString>> { co_return text; };
}

} // namespace

class TstAppTheme : public QObject {
    Q_OBJECT

private slots:
    void init() { animations::setEnabled(true); }

    void storedTextSelectsTheMode_data();
    void storedTextSelectsTheMode();
    void storedDarkStartsLightThenAnimatesToDarkOver200ms();
    void failingReaderKeepsLightMode();
    void systemModeFollowsThePlatformAtOnce();
    void systemBrightnessChangesAreIgnoredOutsideSystemMode();
    void systemModeReadsTheApplicationPaletteByDefault();
    void colorsOfFindsTheNearestThemeOrTheLightDefault();
    void retargetingMidwayStartsFromTheShownPalette();
    void paletteChangeRepaintsTheWidgetsBelow();
};

// Two kinds of fallback are kept apart. Text that is absent, oversized or not a JSON object leaves
// light, while a valid object whose app_theme is missing or unrecognized selects system.
void TstAppTheme::storedTextSelectsTheMode_data() {
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<AppThemeMode>("expected");
    QTest::newRow("nothing stored") << std::optional<QString>() << AppThemeMode::light;
    QTest::newRow("dark") << std::optional<QString>(R"({"app_theme":"dark"})")
                          << AppThemeMode::dark;
    QTest::newRow("light") << std::optional<QString>(R"({"app_theme":"light"})")
                           << AppThemeMode::light;
    QTest::newRow("auto means system")
        << std::optional<QString>(R"({"app_theme":"auto"})") << AppThemeMode::system;
    QTest::newRow("number means system")
        << std::optional<QString>(R"({"app_theme":5})") << AppThemeMode::system;
    QTest::newRow("member missing means system")
        << std::optional<QString>(R"({"other":"dark"})") << AppThemeMode::system;
    QTest::newRow("not JSON is ignored") << std::optional<QString>("dark") << AppThemeMode::light;
    QTest::newRow("array is ignored")
        << std::optional<QString>(R"(["dark"])") << AppThemeMode::light;
    // The text is a valid object asking for dark, but at 10029 characters it exceeds the 4096
    // limit, so the length alone must cause the rejection.
    QTest::newRow("oversized text is ignored")
        << std::optional<QString>(R"({"app_theme":"dark","pad":")" + QString(10000, 'x') + "\"}")
        << AppThemeMode::light;
}

void TstAppTheme::storedTextSelectsTheMode() {
    QFETCH(std::optional<QString>, stored);
    QFETCH(AppThemeMode, expected);
    // ignoreMessage also fails the test when the announced warning does not appear, so each
    // rejected row must log its own reason. The bare word and the array take this branch; the
    // padded object starts with a brace and takes the next one.
    if (stored && !stored->startsWith('{') && stored->size() < 100) {
        QTest::ignoreMessage(QtWarningMsg, "stored theme ignored: not a JSON object");
    } else if (stored && stored->size() > 4096) {
        QTest::ignoreMessage(QtWarningMsg, "stored theme ignored: longer than 4096");
    }
    AppThemeManager manager;
    manager.initialize(readerOf(stored));
    QCOMPARE(manager.mode(), expected);
}

void TstAppTheme::storedDarkStartsLightThenAnimatesToDarkOver200ms() {
    AppThemeBuilder builder(AppThemeMode::dark);
    builder.setStoredThemeReader(readerOf(QStringLiteral(R"({"app_theme":"dark"})")));
    QCOMPARE(builder.theme().colors(), AppThemeData::light());

    // Started before show(), so the measured time includes the whole animation and can never come
    // out shorter than it.
    QElapsedTimer clock;
    clock.start();
    builder.show();
    // Mode and target are already dark when show() returns; only the displayed colours lag behind.
    QCOMPARE(builder.manager().mode(), AppThemeMode::dark);
    QCOMPARE(builder.theme().mode(), AppThemeMode::dark);
    QVERIFY(builder.theme().isAnimating());
    QCOMPARE(builder.theme().target(), AppThemeData::dark());

    QTest::qWait(100);
    const QColor midway = builder.theme().colors().backgroundWhite;
    // On a loaded machine the wait may last far longer than 100 ms. Past 180 ms the run may be
    // finished, so the in-between check is skipped rather than failing.
    if (clock.elapsed() < 180) {
        QVERIFY2(midway != AppThemeData::light().backgroundWhite &&
                     midway != AppThemeData::dark().backgroundWhite,
                 qPrintable(midway.name()));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!builder.theme().isAnimating(), 1000);
    // The bound sits 10 ms below the 200 ms in the test's name, leaving room for timer
    // granularity.
    QVERIFY(clock.elapsed() >= 190);
    QCOMPARE(builder.theme().colors(), AppThemeData::dark());
}

void TstAppTheme::failingReaderKeepsLightMode() {
    QTest::ignoreMessage(QtWarningMsg, "stored theme unreadable: store closed");
    AppThemeManager manager;
    // Starting from dark proves that the failed read resets the mode to light; a fresh manager
    // could show light merely by default.
    manager.setMode(AppThemeMode::dark);
    manager.initialize([]() -> QCoro::Task<std::optional<QString>> {
        // The unreachable co_return makes the lambda a coroutine, so the exception is stored in
        // the Task and surfaces when it is awaited. Without it the throw would leave the call
        // itself.
        throw std::runtime_error("store closed");
        co_return std::nullopt;
    });
    QCOMPARE(manager.mode(), AppThemeMode::light);
}

void TstAppTheme::systemModeFollowsThePlatformAtOnce() {
    // Captured by reference by the probe and declared before the manager, so it outlives it.
    bool platformDark = false;
    AppThemeManager manager;
    manager.systemColorScheme().setProbe([&] { return platformDark; });
    manager.applyStoredTheme(QStringLiteral(R"({"app_theme":"auto"})"));
    QCOMPARE(manager.mode(), AppThemeMode::system);
    QCOMPARE(manager._backgroundWhite(), AppThemeData::light().backgroundWhite);

    QSignalSpy changed(&manager, &AppThemeManager::paletteChanged);
    platformDark = true;
    QEvent paletteChange(QEvent::ApplicationPaletteChange);
    // sendEvent delivers before it returns, so the signal count can be checked without waiting.
    QCoreApplication::sendEvent(qApp, &paletteChange);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(manager._backgroundWhite(), AppThemeData::dark().backgroundWhite);
    QCOMPARE(manager._projectPrimary800(), AppThemeData::dark().projectPrimary800);

    // The same answer again publishes nothing.
    QCoreApplication::sendEvent(qApp, &paletteChange);
    QCOMPARE(changed.size(), 1);
}

void TstAppTheme::systemBrightnessChangesAreIgnoredOutsideSystemMode() {
    bool platformDark = false;
    AppThemeManager manager;
    manager.systemColorScheme().setProbe([&] { return platformDark; });
    QSignalSpy changed(&manager, &AppThemeManager::paletteChanged);
    platformDark = true;
    // The scheme learns that the platform is dark, yet the manager stays silent in light mode. The
    // later switch to system then publishes once and uses the fresh answer.
    manager.systemColorScheme().refresh();
    QCOMPARE(changed.size(), 0);
    QCOMPARE(manager.palette(), AppThemeData::light());
    manager.setMode(AppThemeMode::system);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(manager.palette(), AppThemeData::dark());
}

void TstAppTheme::systemModeReadsTheApplicationPaletteByDefault() {
    // The application palette is shared by the whole process, so it is kept here and put back at
    // the end for the tests that follow.
    const QPalette original = QApplication::palette();
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    QApplication::setPalette(light);
    AppThemeManager manager;
    manager.setMode(AppThemeMode::system);
    QCOMPARE(manager.palette(), AppThemeData::light());

    QSignalSpy changed(&manager, &AppThemeManager::paletteChanged);
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x22));
    QApplication::setPalette(dark);
    // With no probe set, the change arrives through Qt's own palette notification, which may need
    // the event loop; hence the retrying compare.
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(manager.palette(), AppThemeData::dark());
    QApplication::setPalette(original);
}

void TstAppTheme::colorsOfFindsTheNearestThemeOrTheLightDefault() {
    animations::setEnabled(false);
    // The chain is root, outer, inner, leaf. A theme on one widget covers that widget's
    // descendants, never its ancestors, which is why root stays light below.
    QWidget root;
    auto* outer = new QWidget(&root);
    auto* inner = new QWidget(outer);
    auto* leaf = new QWidget(inner);
    QCOMPARE(AppTheme::colorsOf(leaf), AppThemeData::light());
    QCOMPARE(AppTheme::colorsOf(nullptr), AppThemeData::light());

    auto* outerTheme = new AppTheme(outer);
    outerTheme->setTarget(AppThemeData::dark());
    QCOMPARE(AppTheme::colorsOf(leaf), AppThemeData::dark());
    QCOMPARE(AppTheme::colorsOf(&root), AppThemeData::light());

    auto* innerTheme = new AppTheme(inner);
    QCOMPARE(AppTheme::of(leaf), innerTheme);
    // The nearer theme wins outright: inner is still light, so leaf turns light although outer is
    // dark.
    QCOMPARE(AppTheme::colorsOf(leaf), AppThemeData::light());
    // Lookup must fall back to outer afterwards, so a removed theme may not linger as a cached
    // result.
    delete innerTheme;
    QCOMPARE(AppTheme::of(leaf), outerTheme);
}

void TstAppTheme::retargetingMidwayStartsFromTheShownPalette() {
    QWidget host;
    AppTheme theme(&host);
    theme.setTarget(AppThemeData::dark());
    QTest::qWait(100);
    // No events run between this copy and the compare after setTarget, so the two palettes must be
    // exactly equal, not just close.
    const AppThemeData shown = theme.colors();
    theme.setTarget(AppThemeData::light());
    // No jump: the new run begins at what was on screen.
    QCOMPARE(theme.colors(), shown);
    QTRY_COMPARE_WITH_TIMEOUT(theme.colors(), AppThemeData::light(), 1000);
}

namespace {
// Counts its paints and records the colour it finds while painting, which shows both that a
// repaint happened and that it used the new palette.
class PaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;
    QColor seen;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        seen = AppTheme::colorsOf(this).backgroundWhite;
    }
};
} // namespace

void TstAppTheme::paletteChangeRepaintsTheWidgetsBelow() {
    animations::setEnabled(false);
    QWidget host;
    auto* inner = new QWidget(&host);
    auto* leaf = new PaintCounter(inner);
    // Both children need geometry inside the visible host, or Qt would send leaf no paint events.
    inner->setGeometry(10, 10, 100, 100);
    leaf->setGeometry(10, 10, 50, 50);
    host.resize(200, 200);
    auto* theme = new AppTheme(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Waits for the first paint so that the later increase can be put down to the theme change and
    // not to the window appearing.
    QTRY_VERIFY(leaf->paints > 0);
    const int before = leaf->paints;
    theme->setTarget(AppThemeData::dark());
    QTRY_VERIFY(leaf->paints > before);
    QCOMPARE(leaf->seen, AppThemeData::dark().backgroundWhite);
}

QTEST_MAIN(TstAppTheme)
#include "tst_apptheme.moc"
