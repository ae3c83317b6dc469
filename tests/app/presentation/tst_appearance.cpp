// SPDX-License-Identifier: MIT
// The appearance the user chooses and the one the desktop asks for.
#include "presentation/page/settings/AppearanceSelector.h"
#include "presentation/style/Animations.h"
#include "presentation/theme/AppTheme.h"
#include "presentation/theme/AppThemeBuilder.h"
#include "presentation/theme/PortalColorScheme.h"
#include "presentation/theme/StoredThemeMode.h"
#include "presentation/theme/SystemColorScheme.h"

#include <QAbstractButton>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

using namespace kavex;

// Checks how a dark or light answer travels from the desktop portal to the target palette, and how
// a click in the settings reaches both the theme and the store. A portal value decodes to an
// optional bool, SystemColorScheme puts it before the palette's own brightness, and the manager
// inside AppThemeBuilder follows the result while its mode is system. The metatype declarations
// let QTest carry these types in data columns.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(kavex::AppThemeMode)

class TstAppearance : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each test and each data row, so a switch of theme completes without
    // a timed run.
    void init() { animations::setEnabled(false); }

    void thePortalsColorSchemeIsRead_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<std::optional<bool>>("dark");
        QTest::newRow("prefers dark") << QVariant(1u) << std::optional<bool>(true);
        QTest::newRow("prefers light") << QVariant(2u) << std::optional<bool>(false);
        QTest::newRow("no preference") << QVariant(0u) << std::optional<bool>();
        QTest::newRow("unknown value") << QVariant(7u) << std::optional<bool>();
        QTest::newRow("in a variant")
            << QVariant::fromValue(QDBusVariant(QVariant(1u))) << std::optional<bool>(true);
        // Wrappers are peeled off until a plain value remains, so 2 inside two QDBusVariants still
        // decodes to light.
        QTest::newRow("in two variants")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(2u)))))
            << std::optional<bool>(false);
        // A value that is no number gives an empty optional, the same as "no preference", and not
        // a guess from the text.
        QTest::newRow("a text") << QVariant(u"dark"_qs) << std::optional<bool>();
        QTest::newRow("nothing") << QVariant() << std::optional<bool>();
    }
    void thePortalsColorSchemeIsRead() {
        QFETCH(QVariant, value);
        QFETCH(std::optional<bool>, dark);
        QCOMPARE(PortalColorScheme::darkFromValue(value), dark);
    }

    void thePortalsPreferenceWinsOverThePaletteAndFollowsItsChanges() {
        SystemColorScheme scheme;
        // Expectations are built from the current palette, so the test holds on dark and light
        // desktops alike. The first preference is its opposite, which guarantees one visible
        // change.
        const bool paletteDark = SystemColorScheme::paletteLooksDark();
        QSignalSpy changed(&scheme, &SystemColorScheme::darkChanged);
        scheme.setPortalPreference(!paletteDark);
        QCOMPARE(scheme.isDark(), !paletteDark);
        QCOMPARE(changed.size(), 1);
        scheme.setPortalPreference(paletteDark);
        QCOMPARE(scheme.isDark(), paletteDark);
        // No preference stated: the palette decides again.
        scheme.setPortalPreference(!paletteDark);
        // The line before moved the scheme away from the palette, so a return to paletteDark can
        // only come from clearing the preference.
        scheme.setPortalPreference(std::nullopt);
        QCOMPARE(scheme.isDark(), paletteDark);
    }

    void systemModeFollowsThePortalLive() {
        AppThemeBuilder builder;
        builder.manager().setMode(AppThemeMode::system);
        builder.manager().systemColorScheme().setPortalPreference(true);
        // Compared straight after the setter with no event loop in between: the change must pass
        // from scheme to manager to theme synchronously.
        QCOMPARE(builder.theme().target(), AppThemeData::dark());
        builder.manager().systemColorScheme().setPortalPreference(false);
        QCOMPARE(builder.theme().target(), AppThemeData::light());
    }

    void aStoredModeReadsBackAsItself_data() {
        QTest::addColumn<AppThemeMode>("mode");
        QTest::newRow("light") << AppThemeMode::light;
        QTest::newRow("dark") << AppThemeMode::dark;
        QTest::newRow("system") << AppThemeMode::system;
    }
    void aStoredModeReadsBackAsItself() {
        QFETCH(AppThemeMode, mode);
        // Encoding must be reversible for each mode, system included, or the choice would change
        // on the next read.
        QCOMPARE(decodeStoredThemeMode(encodeStoredThemeMode(mode)), std::optional(mode));
    }

    void theSettingsChoiceAppliesAtOnceAndIsStored_data() {
        QTest::addColumn<AppThemeMode>("mode");
        QTest::newRow("dark") << AppThemeMode::dark;
        QTest::newRow("system") << AppThemeMode::system;
        QTest::newRow("light") << AppThemeMode::light;
    }
    void theSettingsChoiceAppliesAtOnceAndIsStored() {
        QFETCH(AppThemeMode, mode);
        AppThemeBuilder builder;
        QStringList stored;
        builder.setStoredThemeWriter([&stored](const QString& text) { stored << text; });
        auto* selector = new AppearanceSelector;
        builder.setContent(selector);
        builder.resize(400, 200);
        builder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&builder));
        // Light is shown before the click, so the light row clicks the option already selected and
        // still expects exactly one write.
        QCOMPARE(selector->shownMode(), AppThemeMode::light);
        QTest::mouseClick(selector->option(mode), Qt::LeftButton);
        QCOMPARE(builder.manager().mode(), mode);
        QCOMPARE(builder.theme().mode(), mode);
        QCOMPARE(selector->shownMode(), mode);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(decodeStoredThemeMode(stored.first()), std::optional(mode));
        // The target is compared only for dark, since in system mode it depends on the desktop the
        // test runs on.
        if (mode == AppThemeMode::dark) {
            QCOMPARE(builder.theme().target(), AppThemeData::dark());
        }
    }
};

QTEST_MAIN(TstAppearance)
#include "tst_appearance.moc"
