// SPDX-License-Identifier: MIT
#include "presentation/shared/AppLogo.h"
#include "presentation/shared/BundledFonts.h"
#include "presentation/shared/SvgIcon.h"
#include "presentation/style/AppTextStyles.h"

#include <QFile>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

using namespace kavex;

// Exercises the icon, logo and font helpers and examines what they produce: pixels, sizes and
// glyph runs. A slot ending in _data fills a table, and Qt Test then runs the slot of the same
// name once per row, which reads its values with QFETCH. Where a call is meant to be refused, the
// tests expect a null pixmap or an empty family list, so callers can test the result.
class TstAssets : public QObject {
    Q_OBJECT

private slots:
    void everyNamedIconPaintsInTheTintColour_data();
    void everyNamedIconPaintsInTheTintColour();
    void iconsFitInsideTheirBoxCentred();
    void unknownIconPaintsNothing();
    void logoIsABundledBitmap();
    void logoIsDrawnAtTheSizeShown_data();
    void logoIsDrawnAtTheSizeShown();
    void windowIconHoldsOnlySmallSizes();
    void bundledFontsCoverLatinAndCyrillicInOneFace_data();
    void bundledFontsCoverLatinAndCyrillicInOneFace();
    void unreadableFontFilesAreSkippedAndTextFallsBack();
};

void TstAssets::everyNamedIconPaintsInTheTintColour_data() {
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"stop",        "arrow-up",       "add-circle",   "cross-filled", "copy",
          "thumb-down",  "arrow-chewron",  "Close",        "cross-close",  "user",
          "arrow-right", "arrow-left",     "document",     "mail",         "link",
          "warning",     "tick",           "menu",         "new-chat",     "settings",
          "search",      "logo-lettering", "copy-markdown"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

void TstAssets::everyNamedIconPaintsInTheTintColour() {
    QFETCH(QString, name);
    QVERIFY(SvgIcon::exists(name));
    // Starting from full transparency means that an opaque pixel found later can only have come
    // from the icon.
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read back.
        QPainter painter(&image);
        SvgIcon::paint(painter, name, QRectF(0, 0, 48, 48), QColor(0x2E, 0x90, 0xFA));
    }
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Only fully opaque pixels are compared: antialiased edges have partial alpha, and
            // premultiplied storage rounds their colour.
            if (pixel.alpha() == 255) {
                ++opaque;
                QCOMPARE(pixel.rgb(), QColor(0x2E, 0x90, 0xFA).rgb());
            }
        }
    }
    // Without this count a blank image would pass, because the loop above would have compared
    // nothing.
    QVERIFY2(opaque > 20, qPrintable(QString::number(opaque)));
}

// A square icon takes the shorter side of its box: in 100 x 24 it is 24 wide, and the 76 left over
// is halved, giving x = 38.
void TstAssets::iconsFitInsideTheirBoxCentred() {
    // Square icons in a wide box keep their shape and sit in the middle.
    QCOMPARE(SvgIcon::fittedRect("tick", QRectF(0, 0, 100, 24)), QRectF(38, 0, 24, 24));
    // The lettering is wide: it fills the width and is centred vertically.
    const QRectF lettering = SvgIcon::fittedRect("logo-lettering", QRectF(0, 0, 190, 100));
    QCOMPARE(lettering.width(), 190.0);
    QCOMPARE(lettering.center(), QPointF(95, 50));
}

void TstAssets::unknownIconPaintsNothing() {
    QVERIFY(!SvgIcon::exists("no-such-icon"));
    QVERIFY(SvgIcon::pixmap("no-such-icon", QSizeF(24, 24), Qt::black, 1.0).isNull());
    // An empty box gives a null pixmap even though the icon exists.
    QVERIFY(SvgIcon::pixmap("tick", QSizeF(0, 24), Qt::black, 1.0).isNull());
    // The limit applies to the requested box: a square icon would need only 24 x 24 here, yet the
    // width of 100000 is refused.
    QVERIFY(SvgIcon::pixmap("tick", QSizeF(100000, 24), Qt::black, 1.0).isNull());
}

void TstAssets::logoIsABundledBitmap() {
    const QImage logo(QString::fromLatin1(kAppLogoResource));
    // An image that fails to load has size 0 x 0, so this also catches a missing resource.
    QCOMPARE(logo.size(), QSize(512, 512));
    QCOMPARE(logo.pixelColor(0, 0).alpha(), 0);
    QVERIFY(logo.pixelColor(256, 40).alpha() == 255);
}

// The expected edge is the shorter side times the pixel ratio: 32 x 2.0 = 64, and for the 200 x 24
// box 24 x 1.5 = 36.
void TstAssets::logoIsDrawnAtTheSizeShown_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("square") << QSize(72, 72) << 1.0 << QSize(72, 72);
    QTest::newRow("high density") << QSize(32, 32) << 2.0 << QSize(64, 64);
    QTest::newRow("wide box") << QSize(200, 24) << 1.5 << QSize(36, 36);
}

void TstAssets::logoIsDrawnAtTheSizeShown() {
    QFETCH(QSize, size);
    QFETCH(qreal, ratio);
    QFETCH(QSize, pixels);
    const QPixmap logo = AppLogo::pixmap(size, ratio);
    QCOMPARE(logo.size(), pixels);
    // The pixmap must carry its ratio, or a 36-pixel logo made for 1.5 would be drawn 36 units
    // wide instead of 24.
    QCOMPARE(logo.devicePixelRatio(), ratio);
    const QImage image = logo.toImage();
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    // Samples the middle column near the top edge, for example (36, 6) in the 72-pixel logo, where
    // the shape is solid.
    QCOMPARE(image.pixelColor(pixels.width() / 2, pixels.height() / 12).alpha(), 255);
    QCOMPARE(AppLogo::widthFor(size.height()), size.height());
}

void TstAssets::windowIconHoldsOnlySmallSizes() {
    const QIcon icon = AppLogo::windowIcon();
    QList<QSize> expected;
    for (const int edge : AppLogo::kIconSizes) {
        expected.append(QSize(edge, edge));
    }
    // List comparison depends on order, so the icon must report its sizes in the order of
    // kIconSizes.
    QCOMPARE(icon.availableSizes(), expected);
    QVERIFY(AppLogo::pixmap(QSize(0, 24), 1.0).isNull());
    QVERIFY(AppLogo::pixmap(QSize(4000, 4000), 1.0).isNull());
}

void TstAssets::bundledFontsCoverLatinAndCyrillicInOneFace_data() {
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("family");
    QTest::newRow("Onest regular") << AppTextStyles::body1Regular.font() << "Onest";
    QTest::newRow("Onest semibold") << AppTextStyles::headlineSemiBold.font() << "Onest";
    QTest::newRow("Onest bold") << AppTextStyles::title2Bold.font() << "Onest";
    QTest::newRow("Roboto Mono") << appMonospaceFont(13) << "Roboto Mono";
}

void TstAssets::bundledFontsCoverLatinAndCyrillicInOneFace() {
    QFETCH(QFont, font);
    QFETCH(QString, family);
    // Runs once per row in the same process, so repeated calls must still return the full family
    // list.
    const QStringList families = registerBundledFonts();
    QVERIFY2(families.contains(family), qPrintable(families.join(',')));
    QTextLayout layout(QStringLiteral("Кавекс answers: ёжик, Щ, ü"), font);
    // Glyph runs exist only after a line has been created between beginLayout and endLayout.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QVERIFY(!runs.isEmpty());
    for (const QGlyphRun& run : runs) {
        // A character the font lacks is shaped with a fallback font and lands in a run of its own,
        // whose raw font has another family name.
        QCOMPARE(run.rawFont().familyName(), family);
    }
    // QFontInfo describes the font that was matched, not the one requested.
    QCOMPARE(QFontInfo(font).family(), family);
}

void TstAssets::unreadableFontFilesAreSkippedAndTextFallsBack() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString garbage = dir.filePath("broken.ttf");
    {
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x7f'));
    }
    const QString missing = dir.filePath("missing.ttf");
    // An announced message that never arrives fails the test, so these two lines also require a
    // warning for both files, and therefore that the first failure does not stop the second file
    // from being tried.
    QTest::ignoreMessage(QtWarningMsg, qPrintable("cannot load font " + garbage));
    QTest::ignoreMessage(QtWarningMsg, qPrintable("cannot load font " + missing));
    QCOMPARE(registerFontFiles({garbage, missing}), QStringList());

    // A family nobody registered still yields a usable sans-serif face.
    QFont font = AppTextStyles::body1Regular.font();
    font.setFamilies({QStringLiteral("Kavex Missing Face")});
    const QFontInfo info(font);
    QVERIFY(!info.family().isEmpty());
    // The size of the original style must survive the change of family.
    QCOMPARE(info.pixelSize(), 17);
}

QTEST_MAIN(TstAssets)
#include "tst_assets.moc"
