// SPDX-License-Identifier: MIT
// How answers are laid out in narrow columns: table cells, footnotes, wide formulas.
#include "presentation/theme/AnswerStyles.h"
#include "rendering/AnswerDocument.h"
#include "rendering/layout/AnswerStyle.h"
#include "rendering/layout/BlockLayouter.h"
#include "rendering/layout/InlineFlow.h"
#include "rendering/layout/LaidOutBlock.h"
#include "rendering/layout/LatexElementBuilder.h"
#include "rendering/markdown/MarkdownParser.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <functional>

using namespace kavex::rendering;

namespace {

// A block's fills painted by the block itself, or by paintWhole, on one page at the given
// scale, shift and clip (none when null).
QImage paintedFills(const LaidOutBlock& block, qreal scale, QPointF shift, const QRectF& clip,
                    const std::function<void(QPainter&)>& paintWhole = {}) {
    // The page is 1200 pixels square because the largest row must fit after scaling: the bar ends
    // at 510.9, and with its shift of 0.3 and scale of 1.5 that is about row 767.
    QImage image(1200, 1200, QImage::Format_ARGB32_Premultiplied);
    // An opaque, tinted page lets a translucent fill show how often it was laid on a pixel: two
    // pieces that overlap by one row, or leave one out, give another colour there than one fill
    // does.
    image.fill(QColor(0xFF, 0xEE, 0xDD));
    QPainter painter(&image);
    painter.scale(scale, scale);
    // Translating after scaling keeps the shift in block units: 0.1 at scale 1.5 moves the drawing
    // by 0.15 device pixels. The clip is set after both, so it is in block units as well, like the
    // one handed to paint.
    painter.translate(shift);
    if (!clip.isNull())
        painter.setClipRect(clip);
    // An empty function means the block paints itself. The reference drawing takes the pen away
    // first, since drawRoundedRect would otherwise stroke an outline that a fill does not have.
    if (paintWhole) {
        painter.setPen(Qt::NoPen);
        paintWhole(painter);
    } else {
        block.paint(painter, QPointF(), {}, Qt::blue, std::nullopt, clip);
    }
    return image;
}

} // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows for the slot of the
// same name. The tests build their own blocks, flows and documents and share no state, so they can
// run in any order. The first two compare pixels with a reference drawing; the later ones check
// measured sizes, scrolling, hit tests and copied text.
class TestAnswerLayout : public QObject {
    Q_OBJECT
private slots:
    // A code block's boxes, a translucent one under an opaque one, are filled in pieces: at
    // any offset, scale and clip the pixels of filling both whole.
    void aBoxAroundAnOpaqueOneFillsAsAWholeFill_data() {
        // Every row must stream its values in the order and with the types of these columns,
        // because QFETCH looks a value up by name and checks its type.
        QTest::addColumn<QRectF>("outer");
        QTest::addColumn<QRectF>("inner");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<QRectF>("clip"); // none when null
        QTest::addColumn<int>("alpha");
        const QRectF none;
        const QRectF code(0, 10, 700, 144);
        // The inner box lies 8 inside the outer one on each side, here 10 + 8 = 18 for the top and
        // 144 - 16 = 128 for the height. The other rows keep the same inset.
        const QRectF background(8, 18, 684, 128);
        QTest::newRow("code box") << code << background << 1.0 << QPointF() << none << 120;
        QTest::newRow("tall") << QRectF(0, 3.5, 600, 700.25) << QRectF(8, 11.5, 584, 684.25) << 1.0
                              << QPointF(0.5, 0.25) << none << 120;
        QTest::newRow("fractional")
            << QRectF(0.3, 7.7, 500.6, 333.3) << QRectF(8.3, 15.7, 484.6, 317.3) << 1.0
            << QPointF(0.25, 0.5) << none << 60;
        QTest::newRow("half pixels") << QRectF(0.5, 3.5, 600, 400) << QRectF(8.5, 11.5, 584, 384)
                                     << 1.0 << QPointF() << none << 120;
        // With the shift the clip runs from 120.3 to 350.5 on the page, so both of its ends fall
        // inside a pixel row, away from the rounded corners.
        QTest::newRow("clipped") << QRectF(0, 3.5, 600, 500.25) << QRectF(8, 11.5, 584, 484.25)
                                 << 1.0 << QPointF(0, -0.3) << QRectF(0, 120.6, 700, 230.2) << 200;
        // The clip starts at 140.5, inside the bottom corners of the inner box, which ends at 146
        // with a radius of 16. Only the end of both boxes is left to paint.
        QTest::newRow("clip at the bottom")
            << code << background << 1.0 << QPointF(0, 0.5) << QRectF(0, 140.5, 700, 300) << 120;
        // At scale 2 the top edges land on whole pixels, (3.25 + 0.25) * 2 = 7, while the outer
        // bottom lands at 607.6, so one box has a sharp and a blended edge.
        QTest::newRow("twice the pixels")
            << QRectF(0, 3.25, 330, 300.3) << QRectF(8, 11.25, 314, 284.3) << 2.0
            << QPointF(0, 0.25) << none << 120;
        QTest::newRow("one and a half")
            << QRectF(0.5, 3.25, 400, 300.3) << QRectF(8.5, 11.25, 384, 284.3) << 1.5
            << QPointF(0.1, 0.7) << QRectF(0, 40.3, 600, 150) << 120;
        // With alpha 255 the outer box hides the page by itself, so this row covers the case
        // without blending.
        QTest::newRow("opaque") << code << background << 1.0 << QPointF() << none << 255;
    }
    void aBoxAroundAnOpaqueOneFillsAsAWholeFill() {
        QFETCH(QRectF, outer);
        QFETCH(QRectF, inner);
        QFETCH(qreal, scale);
        QFETCH(QPointF, shift);
        QFETCH(QRectF, clip);
        QFETCH(int, alpha);
        const QColor box(0x30, 0x60, 0x90, alpha);
        const QColor background(0xF9, 0xF9, 0xF9);
        LaidOutBlock block;
        block.height = outer.bottom() + 10;
        // The outer fill also names the inner rectangle and its radius, the part that the next
        // fill covers. The inner fill has to follow it, as the reference below paints in that
        // order too.
        block.fills.push_back({outer, box, 12, inner, 16});
        block.fills.push_back({inner, background, 16});
        // Comparing two QImage values is exact, so a single pixel that differs by one step in one
        // channel fails the row.
        QCOMPARE(paintedFills(block, scale, shift, clip),
                 paintedFills(block, scale, shift, clip, [&](QPainter& painter) {
                     painter.setBrush(box);
                     painter.drawRoundedRect(outer, 12, 12);
                     painter.setBrush(background);
                     painter.drawRoundedRect(inner, 16, 16);
                 }));
    }
    // A translucent box with nothing over it (code without a language, a quote's bar) is
    // filled in pieces of few rows: the pixels of one whole fill.
    void aTranslucentBoxFillsAsAWholeFill_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<QRectF>("clip"); // none when null
        const QRectF none;
        QTest::newRow("tall") << QRectF(8, 18, 684, 700) << 6.0 << 1.0 << QPointF() << none;
        QTest::newRow("fractional")
            << QRectF(8.3, 15.7, 484.6, 517.3) << 6.0 << 1.0 << QPointF(0.25, 0.5) << none;
        QTest::newRow("half pixels")
            << QRectF(8.5, 11.5, 584, 384.5) << 6.0 << 1.0 << QPointF() << none;
        QTest::newRow("clipped") << QRectF(8, 11.5, 584, 484.25) << 6.0 << 1.0 << QPointF(0, -0.3)
                                 << QRectF(0, 120.6, 700, 230.2);
        QTest::newRow("twice the pixels")
            << QRectF(8, 11.25, 314, 284.3) << 6.0 << 2.0 << QPointF(0, 0.25) << none;
        QTest::newRow("one and a half") << QRectF(8.5, 11.25, 384, 384.3) << 6.0 << 1.5
                                        << QPointF(0.1, 0.7) << QRectF(0, 40.3, 600, 250);
        // Of the 20 rows, the corners take 6 at the top and 6 at the bottom, which leaves only 8
        // rows with straight sides.
        QTest::newRow("short") << QRectF(8, 18, 300, 20) << 6.0 << 1.0 << QPointF() << none;
        // A radius of 0 stands for a plain rectangle. At scale 1.5 this one is 4.5 pixels wide and
        // starts at 12.6, so neither its left nor its right edge is on a pixel boundary.
        QTest::newRow("bar") << QRectF(8.4, 10.6, 3, 500.3) << 0.0 << 1.5 << QPointF(0, 0.3)
                             << none;
    }
    void aTranslucentBoxFillsAsAWholeFill() {
        QFETCH(QRectF, rect);
        QFETCH(qreal, radius);
        QFETCH(qreal, scale);
        QFETCH(QPointF, shift);
        QFETCH(QRectF, clip);
        const QColor box(0x30, 0x60, 0x90, 90);
        LaidOutBlock block;
        block.height = rect.bottom() + 10;
        // Without an inner rectangle the whole box has to be filled, corners included.
        block.fills.push_back({rect, box, radius});
        QCOMPARE(paintedFills(block, scale, shift, clip),
                 paintedFills(block, scale, shift, clip, [&](QPainter& painter) {
                     painter.setBrush(box);
                     // The reference for a square box is fillRect, which takes its colour directly
                     // and does not use the brush set above.
                     if (radius > 0)
                         painter.drawRoundedRect(rect, radius, radius);
                     else
                         painter.fillRect(rect, box);
                 }));
    }
    void aWordThatFitsKeepsItsLineWithoutItsBlank() {
        const AnswerStyle style = kavex::AnswerStyles::light();
        InlineFlow flow;
        flow.addText(QStringLiteral("ab cd"), {style.body, style.text, {}, false});
        const QFontMetricsF metrics(style.body);
        // The width holds "ab" with half a pixel to spare, but not the blank after it. That blank
        // must not push the word off its line.
        flow.layout(metrics.horizontalAdvance(QStringLiteral("ab")) + 0.5, 10);
        // A second layout of the same flow must start afresh: if lines or heights piled up, the
        // height below would be more than two lines.
        flow.layout(metrics.horizontalAdvance(QStringLiteral("ab")) + 0.5, 10);
        const qreal line = metrics.ascent() + metrics.descent();
        QCOMPARE(flow.height(), 2 * line);
        // The longest word is measured without its blank too, since a column made that wide has to
        // hold the word and no more.
        QCOMPARE(flow.longestWord(), std::max(metrics.horizontalAdvance(QStringLiteral("ab")),
                                              metrics.horizontalAdvance(QStringLiteral("cd"))));
    }

    void columnsShareTheWidthByTheirLongestWord_data() {
        QTest::addColumn<QList<qreal>>("natural");
        QTest::addColumn<QList<qreal>>("words");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QList<qreal>>("expected");
        QTest::newRow("fits") << QList<qreal>{50, 60} << QList<qreal>{20, 30} << 200.0
                              << QList<qreal>{50, 60};
        // A short header with a long word and a long sentence of short words.
        QTest::newRow("long word first")
            << QList<qreal>{120, 400} << QList<qreal>{120, 40} << 300.0 << QList<qreal>{120, 180};
        // The words need 50 + 100 = 150, which leaves 100 of the 250 to share. The columns still
        // want 50 and 200 more, so they get 20 and 80 of it: 70 and 180.
        QTest::newRow("spare in proportion")
            << QList<qreal>{100, 300} << QList<qreal>{50, 100} << 250.0 << QList<qreal>{70, 180};
        // The words alone need 400 where there are 200. Two equal columns then get half each,
        // narrower than their longest word, instead of running past the width.
        QTest::newRow("words do not fit")
            << QList<qreal>{300, 300} << QList<qreal>{200, 200} << 200.0 << QList<qreal>{100, 100};
    }
    void columnsShareTheWidthByTheirLongestWord() {
        QFETCH(QList<qreal>, natural);
        QFETCH(QList<qreal>, words);
        QFETCH(qreal, width);
        QFETCH(QList<qreal>, expected);
        // The widths come back in column order. Except in the first row, where the natural widths
        // fit, they add up to the whole width given.
        const std::vector<qreal> got = BlockLayouter::columnWidths(
            {natural.begin(), natural.end()}, {words.begin(), words.end()}, width, 20);
        QCOMPARE(QList<qreal>(got.begin(), got.end()), expected);
    }

    void aWideDisplayFormulaShrinksToEightyPercentThenScrolls() {
        QString sum = QStringLiteral("S = a_{1}");
        for (int i = 2; i <= 24; ++i)
            sum += QStringLiteral(" + a_{%1}").arg(i);
        AnswerDocument document(kavex::AnswerStyles::light());
        document.setText(QStringLiteral("До.\n\n$$\n") + sum + QStringLiteral("\n$$\n\nПосле."));
        // A column far wider than the formula gives its size before any shrinking. The rectangle
        // is copied, because the next layout moves and resizes the formula.
        document.layout(10000);
        const QRectF full = document.formulaBounds().front();
        document.layout(360);
        const std::vector<QRectF> formulas = document.formulaBounds();
        QCOMPARE(formulas.size(), size_t(1));
        const QRectF box = formulas.front();
        // The box takes the width of the column and not of the formula, which goes on beyond it
        // and is reached by scrolling.
        QCOMPARE(box.width(), 360.0);
        // This guards the test itself: if the formula fitted at 80 %, there would be no scrolling
        // to check below.
        QVERIFY(full.width() * 0.8 > 360);
        // Its height is that of the formula at 80 %, not a third of it.
        QVERIFY(std::abs(box.height() - full.height() * 0.8) < 0.5);

        const QPointF inside = box.center();
        QVERIFY(document.scrollsAt(inside));
        // The point near the top left is in the paragraph above the formula, so only the formula
        // takes the scrolling.
        QVERIFY(!document.scrollsAt(QPointF(5, 5)));
        QVERIFY(!document.scrollAt(inside, -10)); // already at the start
        // scrollAt tells whether the position changed. A huge step is held at the end and still
        // returns true, as it moved; one more step from there returns false.
        QVERIFY(document.scrollAt(inside, 1e6));
        QVERIFY(!document.scrollAt(inside, 1)); // at the end
        // Stepping back leaves the formula in the middle of its range, so that it is cut off at
        // both sides when painted below.
        QVERIFY(document.scrollAt(inside, -50));

        // The fade and the clipped formula paint inside the box only.
        QImage image(400, int(document.height()) + 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            // The inner scope ends the painter before the pixels are read from the image.
            QPainter painter(&image);
            document.paint(painter, QPointF(0, 0), QRectF(image.rect()));
        }
        for (int y = int(box.top()); y < int(box.bottom()); ++y) {
            // The box ends at 360. Two columns are left for a soft edge, and the remaining 38 of
            // the image's 400 must have stayed white.
            for (int x = 362; x < image.width(); ++x)
                QCOMPARE(image.pixelColor(x, y), QColor(Qt::white));
        }
    }

    void aFormulaThatFitsAtEightyPercentShrinksAndDoesNotScroll() {
        AnswerDocument document(kavex::AnswerStyles::light());
        document.setText(QStringLiteral("$$\na + b + c + d + e + f + g + h + i + j + k\n$$"));
        document.layout(10000);
        const QRectF full = document.formulaBounds().front();
        // Taking 90 % of the measured width keeps the test independent of the fonts. A formula 300
        // wide gets 270, and shrinking it to 80 % would need just 240.
        document.layout(full.width() * 0.9);
        const QRectF box = document.formulaBounds().front();
        // The formula shrinks only as far as it must, to 90 % here, not straight to the 80 %
        // limit.
        QVERIFY(std::abs(box.width() - full.width() * 0.9) < 0.5);
        QVERIFY(!document.scrollsAt(box.center()));
    }

    void aLongInlineFormulaBreaksAfterItsOperators() {
        QString sum = QStringLiteral("a_{1}");
        for (int i = 2; i <= 24; ++i)
            sum += QStringLiteral(" + a_{%1}").arg(i);
        sum += QStringLiteral(" = S");
        AnswerDocument document(kavex::AnswerStyles::light());
        document.setText(QStringLiteral("Пусть $") + sum + QStringLiteral("$, где все слагаемые."));
        document.layout(200);
        const std::vector<QRectF> pieces = document.formulaBounds();
        // A broken inline formula reports one rectangle for each piece, unlike the display formula
        // above, which stays in one.
        QVERIFY(pieces.size() > 3);
        for (const QRectF& piece : pieces)
            QVERIFY2(piece.right() <= 200.5, qPrintable(QString::number(piece.right())));
        // Copying still gives the formula once, as written.
        QCOMPARE(document.selectedText(document.selectAll()),
                 QStringLiteral("Пусть ") + sum + QStringLiteral(", где все слагаемые."));
    }

    void inlineMathHasTheXHeightOfTheText() {
        const QFont body = kavex::AnswerStyles::light().body;
        const qreal size = LatexElementBuilder::mathPixelSize(body);
        QVERIFY(size >= body.pixelSize());
        // The ascent of an upright x without sub- or superscripts is the x-height of the math font
        // at that size, which can be held against that of the text font.
        const tex::Formula x = tex::layout(u"\\mathrm{x}", tex::Style::Text, {size, Qt::black});
        const qreal wanted = QFontMetricsF(body).xHeight();
        // From 1.4 times the text size upwards the heights are not compared. For a 20 pixel body
        // that is a math size of 28 or more.
        if (size < body.pixelSize() * 1.4)
            QVERIFY2(std::abs(x.ascent() - wanted) < 0.5,
                     qPrintable(QStringLiteral("%1 vs %2").arg(x.ascent()).arg(wanted)));
    }

    void linksInsideFormulasAreLinks() {
        AnswerDocument document(kavex::AnswerStyles::light());
        document.setText(QStringLiteral("См. $\\href{https://example.com/a}{x^2}$ тут.\n\n"
                                        "$$\n\\url{https://example.org}\n$$"));
        document.layout(400);
        const std::vector<QRectF> formulas = document.formulaBounds();
        QCOMPARE(formulas.size(), size_t(2));
        // The first formula is the inline one with a label of its own, the second the display one
        // that shows its address. Both must give the bare address at their centre.
        QCOMPARE(document.hitTest(formulas[0].center()).link,
                 QStringLiteral("https://example.com/a"));
        QCOMPARE(document.hitTest(formulas[1].center()).link,
                 QStringLiteral("https://example.org"));
        // Five units to the right, on the same line, there must be no link: it belongs to the
        // formula's rectangle and not to the whole row.
        QVERIFY(document.hitTest(QPointF(formulas[1].right() + 5, formulas[1].center().y()))
                    .link.isEmpty());
    }

    void footnotesShowTheirNumbers() {
        // The definitions stand in the opposite order to their references, so numbering by
        // reference and numbering by definition give different results.
        const ParsedAnswer parsed =
            MarkdownParser::parse(u"Текст[^note] и ещё[^b].\n\n[^b]: Вторая.\n[^note]: Первая.");
        const auto& blocks = parsed.document.children;
        QCOMPARE(blocks.size(), size_t(3));
        const AnswerStyle style = kavex::AnswerStyles::light();
        const BlockLayouter layouter(style);
        const LaidOutBlock paragraph = layouter.layout(blocks[0], 400);
        QCOMPARE(paragraph.units.front().flow->text(), QStringLiteral("Текст[1] и ещё[2]."));
        // The blocks after the paragraph are the definitions, sorted by number, so the index of a
        // block is also the number on its label.
        for (size_t i = 1; i < 3; ++i) {
            const LaidOutBlock definition = layouter.layout(blocks[i], 400);
            QCOMPARE(definition.labels.size(), size_t(1));
            QCOMPARE(definition.labels.front().text, QStringLiteral("[%1]").arg(i));
        }
        // The definition of [^note] is written last but comes first here, since its reference is
        // the first one in the text.
        QCOMPARE(layouter.layout(blocks[1], 400).units.front().flow->text(),
                 QStringLiteral("Первая."));
    }
};

// QTEST_MAIN creates the application object before the tests run, and Qt needs that one for font
// metrics and for painting text.
QTEST_MAIN(TestAnswerLayout)
#include "tst_answerlayout.moc"
