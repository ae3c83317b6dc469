// SPDX-License-Identifier: MIT
// Every text and icon colour the screens paint, against the background it is painted on,
// in both themes, measured with the WCAG 2 contrast ratio.
#include "presentation/shared/CustomButtonStyle.h"
#include "presentation/theme/AnswerStyles.h"
#include "presentation/theme/AppThemeData.h"
#include "presentation/theme/AppThemeRoles.h"
#include "rendering/highlight/HighlightScopes.h"
#include "rendering/layout/AnswerStyle.h"

#include <QTest>

#include <cmath>

using namespace kavex;

namespace {

// Turns a palette into a list of colour pairs and holds the contrast ratio of each against a
// minimum. pairsOf gathers the pairs and uses over to flatten translucent layers, and contrast
// turns a pair into a ratio by way of luminance and channel. One test checks a row per pair and
// theme, another logs the lowest ratios, and the last checks how roles follow a blended palette.
// The pairs are written out by hand, so a colour painted in a new place needs its own entry in
// pairsOf.
constexpr double kBodyText = 4.5;
// Besides being a limit, this value marks a pair as an icon in
// theLowestRatioOfEachThemeIsReported, so it must stay different from kBodyText.
constexpr double kLargeTextOrIcon = 3.0;

// A translucent colour as it shows over what lies under it.
QColor over(const QColor& top, const QColor& under) {
    const double a = top.alphaF();
    const auto mix = [a](int t, int u) { return int(std::lround(t * a + u * (1 - a))); };
    // The result is opaque and the alpha of the lower colour is ignored, so stacked layers have to
    // be combined from the bottom up. Black with alpha 51 over white gives 255 x 0.8 = 204 in each
    // channel.
    return QColor(mix(top.red(), under.red()), mix(top.green(), under.green()),
                  mix(top.blue(), under.blue()));
}

// Undoes the sRGB encoding so that light can be added linearly. The dark end is a straight line:
// 10 / 255 = 0.039 takes that branch, while 11 / 255 = 0.043 takes the power curve.
double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1. Alpha plays no part, so the colour
// must already be flattened.
double luminance(const QColor& c) {
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// Ranges from 1 for equal colours to 21 for black on white, (1 + 0.05) / (0 + 0.05). Swapping two
// opaque colours changes nothing, but a translucent one must be passed in its proper role.
double contrast(const QColor& fg, const QColor& bg) {
    const QColor solidBg = bg.alpha() == 255 ? bg : over(bg, Qt::white);
    // The background is made solid first, because a translucent foreground is blended with it.
    const QColor solidFg = fg.alpha() == 255 ? fg : over(fg, solidBg);
    const double a = luminance(solidFg);
    const double b = luminance(solidBg);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// One colour combination to be checked. The name ends up in the test row label and in the logged
// summary, so it should tell a reader where the colour appears.
struct Pair {
    QByteArray name;
    QColor fg;
    QColor bg; // opaque: what the text lies on, translucent layers already composited
    double minimum;
};

// Derives the roles and answer colours from the palette, then lists them with the backgrounds they
// lie on. A translucent background must go through over before it is stored.
QList<Pair> pairsOf(const AppThemeData& p) {
    const AppThemeRoles r = AppThemeRoles::of(p);
    const rendering::AnswerStyle a = AnswerStyles::fromPalette(p);
    const QColor page = p.backgroundWhite;
    const QColor surface = over(r.surface, page);
    const QColor drawer = r.drawerBackground;
    // Nested calls to over follow the painting order: for code without a language, codeBox is laid
    // on the page first and inlineCodeBox on top of that.
    QList<Pair> pairs = {
        // answers
        {"answer text", a.text, page, kBodyText},
        {"answer link", a.link, page, kBodyText},
        {"answer text on its selection", a.text, over(a.selection, page), kBodyText},
        {"answer text on a find match", a.text, over(r.findMatch, page), kBodyText},
        {"answer text on the current find match", a.text, over(r.findCurrent, page), kBodyText},
        {"code on the current find match", a.codeText, over(r.findCurrent, a.codeBackground),
         kBodyText},
        {"question on a find match", p.textDark, over(r.findMatch, p.systemNegative100), kBodyText},
        {"question on the current find match", p.textDark, over(r.findCurrent, p.systemNegative100),
         kBodyText},
        {"find count", r.textMuted, page, kBodyText},
        {"inline code", a.text, over(a.inlineCodeBox, page), kBodyText},
        {"code without a language", a.text, over(a.inlineCodeBox, over(a.codeBox, page)),
         kBodyText},
        {"code", a.codeText, a.codeBackground, kBodyText},
        {"code language label", a.codeLabel, a.codeBackground, kBodyText},
        {"code copy icon", a.codeLabel, a.codeBackground, kLargeTextOrIcon},
        // titles and pages
        {"page title", r.text, page, kBodyText},
        {"greeting", p.textDark, page, kBodyText},
        {"question bubble", p.textDark, p.systemNegative100, kBodyText},
        {"answer action icon", p.textIconprimary, page, kLargeTextOrIcon},
        {"scroll-down icon", p.backgroundBlack, over(r.surface, page), kLargeTextOrIcon},
        // drawer
        {"chat name", r.drawerText, drawer, kBodyText},
        {"hovered chat name", r.drawerText, over(r.drawerHover, drawer), kBodyText},
        {"date heading", r.drawerMuted, drawer, kBodyText},
        {"drawer icon", p.textIconprimary, drawer, kLargeTextOrIcon},
        {"search text", r.text, page, kBodyText},
        {"context menu", r.text, page, kBodyText},
        {"hovered menu item", r.text, over(r.hover, page), kBodyText},
        // dialogs and settings
        {"dialog title and text", p.textDark, page, kBodyText},
        {"settings row", r.onSurface, surface, kBodyText},
        {"settings icon", p.textIconprimary, surface, kLargeTextOrIcon},
        {"destructive text", r.accentText, page, kBodyText},
        // toasts
        {"toast text", p.textDark, page, kBodyText},
        {"toast tick", p.systemPositive600, page, kLargeTextOrIcon},
        {"toast warning", p.projectPrimary800, page, kLargeTextOrIcon},
        // composer
        {"typed question", p.textDark, page, kBodyText},
        {"placeholder", r.textMuted, page, kBodyText},
        {"quick prompt chip", r.onSurface, surface, kBodyText},
        {"send icon", r.onAccent, p.projectPrimary800, kLargeTextOrIcon},
        // model panel
        {"model pill", r.textMuted, page, kBodyText},
        {"hovered model pill", r.textMuted, surface, kBodyText},
        {"model title", p.textDark, page, kBodyText},
        {"hovered model title", p.textDark, surface, kBodyText},
        {"model description", r.textMuted, page, kBodyText},
    };
    const CustomButtonStyle primary = CustomButtonStyle::primary(p);
    const CustomButtonStyle secondary = CustomButtonStyle::secondary(p);
    pairs.append(
        {"primary button", primary.textColor, over(primary.backgroundColor, page), kBodyText});
    pairs.append({"secondary button", secondary.textColor, over(secondary.backgroundColor, page),
                  kBodyText});
    // This button is measured directly against the page, with no background colour of its own.
    pairs.append({"flat red button", CustomButtonStyle::flatRed(p).textColor, page, kBodyText});
    static const QStringList scopes = {u"comment"_qs, u"variable"_qs, u"number"_qs,
                                       u"string"_qs,  u"title"_qs,    u"keyword"_qs};
    for (const QString& scope : scopes) {
        // The result is dereferenced at once, so a name added to scopes must be one that has a
        // style.
        QColor colour = rendering::HighlightScopes::styleOfScope(scope)->colour;
        // With dark code blocks the scope colour is passed through onDark first, so that the
        // measured colour suits the dark background.
        if (a.darkCode) {
            colour = rendering::HighlightScopes::onDark(colour);
        }
        pairs.append({"code " + scope.toLatin1(), colour, a.codeBackground, kBodyText});
    }
    return pairs;
}

} // namespace

class TstContrast : public QObject {
    Q_OBJECT

private slots:
    void everyTextColourReadsOnItsBackground_data() {
        QTest::addColumn<QColor>("fg");
        QTest::addColumn<QColor>("bg");
        QTest::addColumn<double>("minimum");
        // The pairs hold addresses, so the palettes are not copied into the list.
        for (const auto& [theme, palette] : {std::pair{"light", &AppThemeData::light()},
                                             std::pair{"dark", &AppThemeData::dark()}}) {
            for (const Pair& pair : pairsOf(*palette)) {
                // The theme goes into the label, as in "dark: answer link", which keeps the rows
                // of the two themes apart.
                QTest::addRow("%s: %s", theme, pair.name.constData())
                    << pair.fg << pair.bg << pair.minimum;
            }
        }
    }
    void everyTextColourReadsOnItsBackground() {
        QFETCH(QColor, fg);
        QFETCH(QColor, bg);
        QFETCH(double, minimum);
        const double ratio = contrast(fg, bg);
        // Fails by hand so that the message can show both colours and the ratio, such as
        // "#ff777777 on #ffffffff: 4.48 < 4.5". The comparison uses the unrounded ratio, so 4.497
        // fails although it prints as 4.50.
        if (ratio < minimum) {
            QFAIL(qPrintable(QStringLiteral("%1 on %2: %3 < %4")
                                 .arg(fg.name(QColor::HexArgb), bg.name(QColor::HexArgb))
                                 .arg(ratio, 0, 'f', 2)
                                 .arg(minimum)));
        }
    }

    void theLowestRatioOfEachThemeIsReported() {
        for (const auto& [theme, palette] : {std::pair{"light", &AppThemeData::light()},
                                             std::pair{"dark", &AppThemeData::dark()}}) {
            // Ratios end at 21, so 100 is replaced by the first pair of its kind.
            double lowestText = 100;
            double lowestIcon = 100;
            QString lowestTextName;
            for (const Pair& pair : pairsOf(*palette)) {
                const double ratio = contrast(pair.fg, pair.bg);
                if (pair.minimum == kBodyText && ratio < lowestText) {
                    lowestText = ratio;
                    lowestTextName = QString::fromLatin1(pair.name);
                }
                if (pair.minimum == kLargeTextOrIcon) {
                    lowestIcon = std::min(lowestIcon, ratio);
                }
            }
            // Logged before the checks, so the figures appear even when one of them fails.
            qInfo("%s: lowest text %.2f (%s), lowest icon %.2f", theme, lowestText,
                  qPrintable(lowestTextName), lowestIcon);
            QVERIFY(lowestText >= kBodyText);
            QVERIFY(lowestIcon >= kLargeTextOrIcon);
        }
    }

    void thePaletteBetweenTheThemesGivesRolesBetweenThem() {
        const AppThemeData midway =
            AppThemeData::lerp(AppThemeData::light(), AppThemeData::dark(), 0.5);
        const double darkness = AppThemeRoles::darknessOf(midway);
        // The band is wide on purpose: the midpoint only has to be clearly neither light nor dark.
        QVERIFY(darkness > 0.3 && darkness < 0.7);
        // At the two ends the roles must equal the fixed sets exactly, so blending may leave no
        // rounding difference there.
        QCOMPARE(AppThemeRoles::of(AppThemeData::light()), AppThemeRoles::light());
        QCOMPARE(AppThemeRoles::of(AppThemeData::dark()), AppThemeRoles::dark());
    }
};

QTEST_MAIN(TstContrast)
#include "tst_contrast.moc"
