// SPDX-License-Identifier: MIT
#include "presentation/shared/CustomButtonStyle.h"
#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppThemeData.h"
#include "presentation/theme/AppThemeRoles.h"

#include <QTest>

using namespace kavex;

// Pins down the two fixed palettes and the values derived from them. Tokens are pointers to colour
// members paired by index with names, so the tests can walk a palette, find a colour by name and
// compare light with dark. Further tests check blending between palettes, and that button and text
// styles yield the expected colours and fonts. Everything works on plain values, so the tests
// share no state and may run in any order.
class TstAppThemeData : public QObject {
    Q_OBJECT

private slots:
    void namedTokensHaveTheirDesignedValues_data();
    void namedTokensHaveTheirDesignedValues();
    void accentTertiaryAlwaysEqualsProjectTertiary();
    void darkTwelveStepFamiliesMirrorTheLightSteps_data();
    void darkTwelveStepFamiliesMirrorTheLightSteps();
    void everyTokenHasAUniqueName();
    void lerpBlendsEveryChannelIncludingAlpha();
    void lerpClampsAndReturnsEndsExactly();
    void buttonStylesReadThePaletteTheyAreGiven();
    void textStylesBuildOnestFontsWithTheirLineHeight();
};

// A sample of tokens with both expected colours. Alpha comes first and digits are lower case
// because QColor::name writes them that way, and the comparison is by text.
void TstAppThemeData::namedTokensHaveTheirDesignedValues_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("light");
    QTest::addColumn<QString>("dark");
    // #AARRGGBB
    QTest::newRow("backgroundWhite") << "backgroundWhite"
                                     << "#ffffffff"
                                     << "#ff1f1f1f";
    QTest::newRow("backgroundGray") << "backgroundGray"
                                    << "#78e9e9e9"
                                    << "#ff9e9e9e";
    QTest::newRow("backgroundBlack") << "backgroundBlack"
                                     << "#ff1f1f1f"
                                     << "#ffffffff";
    // Not every token changes with the theme: this one, like textGray and projectTertiary500, is
    // the same in both palettes.
    QTest::newRow("backgroundLightgray") << "backgroundLightgray"
                                         << "#fff1f1f1"
                                         << "#fff1f1f1";
    QTest::newRow("textDark") << "textDark"
                              << "#ff434343"
                              << "#ffffffff";
    QTest::newRow("textAbsolutedark") << "textAbsolutedark"
                                      << "#ff1a1818"
                                      << "#ff1f1f1f";
    QTest::newRow("textGray") << "textGray"
                              << "#ff9e9e9e"
                              << "#ff9e9e9e";
    QTest::newRow("textWhite") << "textWhite"
                               << "#ffffffff"
                               << "#ff1f1f1f";
    QTest::newRow("systemNeutral25") << "systemNeutral25"
                                     << "#ffffffff"
                                     << "#ff000000";
    QTest::newRow("systemNeutral100") << "systemNeutral100"
                                      << "#ffeaeaeb"
                                      << "#ff050505";
    QTest::newRow("systemNegative100") << "systemNegative100"
                                       << "#fffcdbd9"
                                       << "#ff390804";
    QTest::newRow("projectPrimary400") << "projectPrimary400"
                                       << "#fffae9e7"
                                       << "#ff55983f";
    QTest::newRow("projectPrimary800") << "projectPrimary800"
                                       << "#ffff553e"
                                       << "#ffc4e3ba";
    QTest::newRow("systemInfo25") << "systemInfo25"
                                  << "#fff5faff"
                                  << "#ff010f1e";
    QTest::newRow("systemInfo500") << "systemInfo500"
                                   << "#ff2e90fa"
                                   << "#ff5aa7fb";
    QTest::newRow("projectTertiary500") << "projectTertiary500"
                                        << "#ffa44a89"
                                        << "#ffa44a89";
}

void TstAppThemeData::namedTokensHaveTheirDesignedValues() {
    QFETCH(QString, token);
    QFETCH(QString, light);
    QFETCH(QString, dark);
    const auto& tokens = AppThemeData::tokens();
    // Index i addresses the same token in tokens() and tokenName(), so a name found here selects
    // the member to read from either palette.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (AppThemeData::tokenName(i) == token) {
            QCOMPARE((AppThemeData::light().*tokens[i]).name(QColor::HexArgb), light);
            QCOMPARE((AppThemeData::dark().*tokens[i]).name(QColor::HexArgb), dark);
            return;
        }
    }
    // Reached only when no name matched, so a misspelt row fails instead of passing without a
    // comparison.
    QFAIL("no such token");
}

void TstAppThemeData::accentTertiaryAlwaysEqualsProjectTertiary() {
    // Both palettes are checked at the two ends and the middle of the scale, so editing one
    // family's steps there without the other shows up.
    for (const AppThemeData* data : {&AppThemeData::light(), &AppThemeData::dark()}) {
        QCOMPARE(data->accentTertiary50, data->projectTertiary50);
        QCOMPARE(data->accentTertiary500, data->projectTertiary500);
        QCOMPARE(data->accentTertiary950, data->projectTertiary950);
    }
}

void TstAppThemeData::darkTwelveStepFamiliesMirrorTheLightSteps_data() {
    QTest::addColumn<QString>("family");
    for (const char* family : {"systemInfo", "systemWarning", "systemPositive"}) {
        QTest::newRow(family) << QString::fromLatin1(family);
    }
}

void TstAppThemeData::darkTwelveStepFamiliesMirrorTheLightSteps() {
    QFETCH(QString, family);
    // The order matters, since mirroring is done by position: step i in dark must equal step 11 -
    // i in light. Dark 25 pairs with light 950, and dark 500 at index 6 pairs with light 400 at
    // index 5.
    const QStringList steps = {"25",  "50",  "100", "200", "300", "400",
                               "500", "600", "700", "800", "900", "950"};
    auto colour = [&](const AppThemeData& data, const QString& step) {
        const auto& tokens = AppThemeData::tokens();
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (AppThemeData::tokenName(i) == family + step) {
                return data.*tokens[i];
            }
        }
        // An invalid colour marks an unknown name.
        return QColor();
    };
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QColor dark = colour(AppThemeData::dark(), steps[i]);
        // Needed before the compare: if a family name were wrong, both lookups would return
        // invalid colours and count as equal.
        QVERIFY(dark.isValid());
        QCOMPARE(dark, colour(AppThemeData::light(), steps[steps.size() - 1 - i]));
    }
}

void TstAppThemeData::everyTokenHasAUniqueName() {
    // A set drops duplicates, so its size matches the token count only if no two names coincide.
    // The check for an empty name catches a single unnamed token, which would still be unique.
    QSet<QString> names;
    for (std::size_t i = 0; i < AppThemeData::kTokenCount; ++i) {
        names.insert(QString(AppThemeData::tokenName(i)));
    }
    QCOMPARE(names.size(), qsizetype(AppThemeData::kTokenCount));
    QVERIFY(!names.contains(QString()));
}

void TstAppThemeData::lerpBlendsEveryChannelIncludingAlpha() {
    // Halfway, 255 and 31 give 143, or 0x8F. For backgroundGray, 233 and 158 give 195.5, which
    // rounds to 196 (0xC4), and alpha 120 and 255 give 187.5, which rounds to 188. Colour channels
    // are blended on their own, without weighting by alpha.
    const AppThemeData half = AppThemeData::lerp(AppThemeData::light(), AppThemeData::dark(), 0.5);
    // #FFFFFF -> #1F1F1F
    QCOMPARE(half.backgroundWhite, QColor(0x8F, 0x8F, 0x8F));
    // alpha 120 -> 255 while #E9E9E9 -> #9E9E9E
    QCOMPARE(half.backgroundGray, QColor(0xC4, 0xC4, 0xC4, 188));
    const AppThemeData quarter =
        AppThemeData::lerp(AppThemeData::light(), AppThemeData::dark(), 0.25);
    // From #FF553E to #C4E3BA at a quarter: red 255 - 14.75 gives 240 (0xF0), green 85 + 35.5
    // gives 121 (0x79), and blue 62 + 31 gives 93 (0x5D).
    QCOMPARE(quarter.projectPrimary800, QColor(0xF0, 0x79, 0x5D));
}

void TstAppThemeData::lerpClampsAndReturnsEndsExactly() {
    // Factors below 0 or above 1 are held at the ends, so -1 yields light and 7 yields dark. At
    // the ends the result must equal the palette in every token, with no rounding residue.
    QCOMPARE(AppThemeData::lerp(AppThemeData::light(), AppThemeData::dark(), -1.0),
             AppThemeData::light());
    QCOMPARE(AppThemeData::lerp(AppThemeData::light(), AppThemeData::dark(), 0.0),
             AppThemeData::light());
    QCOMPARE(AppThemeData::lerp(AppThemeData::light(), AppThemeData::dark(), 1.0),
             AppThemeData::dark());
    QCOMPARE(AppThemeData::lerp(AppThemeData::light(), AppThemeData::dark(), 7.0),
             AppThemeData::dark());
}

void TstAppThemeData::buttonStylesReadThePaletteTheyAreGiven() {
    const AppThemeData& dark = AppThemeData::dark();
    const CustomButtonStyle primary = CustomButtonStyle::primary(dark);
    QCOMPARE(primary.backgroundColor, dark.projectPrimary800);
    QCOMPARE(primary.textColor, dark.systemNeutral25);
    QVERIFY(!primary.border.has_value());
    // The radius is 24 unless the caller passes one, as the next line does with 16.
    QCOMPARE(primary.radius(), 24.0);
    QCOMPARE(CustomButtonStyle::primary(dark, 16).radius(), 16.0);

    // The secondary button is a surface with text on it: in dark mode the palette's grey and
    // its "dark text" would not read, so the styles take the theme's roles.
    const AppThemeRoles& roles = AppThemeRoles::dark();
    const CustomButtonStyle secondary = CustomButtonStyle::secondary(dark);
    QCOMPARE(secondary.backgroundColor, roles.surface);
    QCOMPARE(secondary.textColor, roles.onSurface);
    // QVERIFY leaves the test on failure, so the border is dereferenced below only when it exists.
    QVERIFY(secondary.border.has_value());
    QCOMPARE(secondary.border->width, 1.0);
    QCOMPARE(secondary.border->color, roles.border);

    const CustomButtonStyle flat = CustomButtonStyle::flatRed(dark);
    QCOMPARE(flat.textColor, roles.accentText);
    // Only alpha is compared: a flat button paints no background, so its other channels make no
    // visible difference.
    QCOMPARE(flat.backgroundColor.alpha(), 0);
    QCOMPARE(flat.textStyle, AppTextStyles::headlineSemiBold);
}

void TstAppThemeData::textStylesBuildOnestFontsWithTheirLineHeight() {
    const QFont title = AppTextStyles::title3Bold.font();
    QCOMPARE(title.families().value(0), QStringLiteral("Onest"));
    // The size must be set in pixels; QFont returns -1 here for a font sized in points.
    QCOMPARE(title.pixelSize(), 20);
    // The weight is DemiBold although the style's name says Bold.
    QCOMPARE(title.weight(), QFont::DemiBold);
    QCOMPARE(title.letterSpacing(), 0.0);
    QVERIFY(!title.underline() && !title.strikeOut());
    // Line height is read from the style itself because QFont has no such property; code that lays
    // out text must apply it separately.
    QCOMPARE(AppTextStyles::title1SemiBold.lineHeight(), 38.0);
    QCOMPARE(AppTextStyles::footnoteSemiBold.lineHeight(), 18.0);
    QCOMPARE(AppTextStyles::textXSSemiBold.lineHeight(), 12.0);
}

// A core application is enough, since no widget or window is created here.
QTEST_GUILESS_MAIN(TstAppThemeData)
#include "tst_appthemedata.moc"
