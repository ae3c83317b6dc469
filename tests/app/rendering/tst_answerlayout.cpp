// SPDX-License-Identifier: MIT
// How answers are laid out in narrow columns: table cells, footnotes, wide formulas.
#include "presentation/theme/AnswerStyles.h"
#include "rendering/AnswerDocument.h"
#include "rendering/layout/AnswerStyle.h"
#include "rendering/layout/BlockLayouter.h"
#include "rendering/layout/InlineFlow.h"
#include "rendering/layout/LatexElementBuilder.h"
#include "rendering/markdown/MarkdownParser.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

using namespace kavex::rendering;

class TestAnswerLayout : public QObject {
    Q_OBJECT
private slots:
    void aWordThatFitsKeepsItsLineWithoutItsBlank() {
        const AnswerStyle style = kavex::AnswerStyles::light();
        InlineFlow flow;
        flow.addText(QStringLiteral("ab cd"), {style.body, style.text, {}, false});
        const QFontMetricsF metrics(style.body);
        flow.layout(metrics.horizontalAdvance(QStringLiteral("ab")) + 0.5, 10);
        flow.layout(metrics.horizontalAdvance(QStringLiteral("ab")) + 0.5, 10);
        const qreal line = metrics.ascent() + metrics.descent();
        QCOMPARE(flow.height(), 2 * line);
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
        QTest::newRow("spare in proportion")
            << QList<qreal>{100, 300} << QList<qreal>{50, 100} << 250.0 << QList<qreal>{70, 180};
        QTest::newRow("words do not fit")
            << QList<qreal>{300, 300} << QList<qreal>{200, 200} << 200.0 << QList<qreal>{100, 100};
    }
    void columnsShareTheWidthByTheirLongestWord() {
        QFETCH(QList<qreal>, natural);
        QFETCH(QList<qreal>, words);
        QFETCH(qreal, width);
        QFETCH(QList<qreal>, expected);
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
        document.layout(10000);
        const QRectF full = document.formulaBounds().front();
        document.layout(360);
        const std::vector<QRectF> formulas = document.formulaBounds();
        QCOMPARE(formulas.size(), size_t(1));
        const QRectF box = formulas.front();
        QCOMPARE(box.width(), 360.0);
        QVERIFY(full.width() * 0.8 > 360);
        // Its height is that of the formula at 80 %, not a third of it.
        QVERIFY(std::abs(box.height() - full.height() * 0.8) < 0.5);

        const QPointF inside = box.center();
        QVERIFY(document.scrollsAt(inside));
        QVERIFY(!document.scrollsAt(QPointF(5, 5)));
        QVERIFY(!document.scrollAt(inside, -10)); // already at the start
        QVERIFY(document.scrollAt(inside, 1e6));
        QVERIFY(!document.scrollAt(inside, 1)); // at the end
        QVERIFY(document.scrollAt(inside, -50));

        // The fade and the clipped formula paint inside the box only.
        QImage image(400, int(document.height()) + 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            document.paint(painter, QPointF(0, 0), QRectF(image.rect()));
        }
        for (int y = int(box.top()); y < int(box.bottom()); ++y) {
            for (int x = 362; x < image.width(); ++x)
                QCOMPARE(image.pixelColor(x, y), QColor(Qt::white));
        }
    }

    void aFormulaThatFitsAtEightyPercentShrinksAndDoesNotScroll() {
        AnswerDocument document(kavex::AnswerStyles::light());
        document.setText(QStringLiteral("$$\na + b + c + d + e + f + g + h + i + j + k\n$$"));
        document.layout(10000);
        const QRectF full = document.formulaBounds().front();
        document.layout(full.width() * 0.9);
        const QRectF box = document.formulaBounds().front();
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
        const tex::Formula x = tex::layout(u"\\mathrm{x}", tex::Style::Text, {size, Qt::black});
        const qreal wanted = QFontMetricsF(body).xHeight();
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
        QCOMPARE(document.hitTest(formulas[0].center()).link,
                 QStringLiteral("https://example.com/a"));
        QCOMPARE(document.hitTest(formulas[1].center()).link,
                 QStringLiteral("https://example.org"));
        QVERIFY(document.hitTest(QPointF(formulas[1].right() + 5, formulas[1].center().y()))
                    .link.isEmpty());
    }

    void footnotesShowTheirNumbers() {
        const ParsedAnswer parsed =
            MarkdownParser::parse(u"Текст[^note] и ещё[^b].\n\n[^b]: Вторая.\n[^note]: Первая.");
        const auto& blocks = parsed.document.children;
        QCOMPARE(blocks.size(), size_t(3));
        const AnswerStyle style = kavex::AnswerStyles::light();
        const BlockLayouter layouter(style);
        const LaidOutBlock paragraph = layouter.layout(blocks[0], 400);
        QCOMPARE(paragraph.units.front().flow->text(), QStringLiteral("Текст[1] и ещё[2]."));
        for (size_t i = 1; i < 3; ++i) {
            const LaidOutBlock definition = layouter.layout(blocks[i], 400);
            QCOMPARE(definition.labels.size(), size_t(1));
            QCOMPARE(definition.labels.front().text, QStringLiteral("[%1]").arg(i));
        }
        QCOMPARE(layouter.layout(blocks[1], 400).units.front().flow->text(),
                 QStringLiteral("Первая."));
    }
};

QTEST_MAIN(TestAnswerLayout)
#include "tst_answerlayout.moc"
