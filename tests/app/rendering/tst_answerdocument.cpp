// SPDX-License-Identifier: MIT
#include "presentation/theme/AnswerStyles.h"
#include "rendering/AnswerDocument.h"
#include "rendering/AnswerLinks.h"
#include "rendering/highlight/HighlightService.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace kavex::rendering;

// Most tests set Markdown, lay it out at a given width and then ask the document about points,
// positions or text. Documents are local to each test, but HighlightService is one shared
// instance, so a test that makes it synchronous sets it back at the end.
class TestAnswerDocument : public QObject {
    Q_OBJECT
private slots:
    void opensOnlyWebAndMailLinks_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://example.com/a?b" << true;
        QTest::newRow("http") << "http://example.com" << true;
        QTest::newRow("mailto") << "mailto:a@example.com" << true;
        QTest::newRow("no target") << "" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("relative") << "/docs" << false;
        // This row and the next two hold characters that a strictly written URL would not allow.
        // Such links must still open, but the tolerance must not let another scheme through, as
        // the javascript row after them shows.
        QTest::newRow("bar in a query") << "https://example.com/s?q=a|b" << true;
        QTest::newRow("blank in a path") << "https://example.com/a b" << true;
        QTest::newRow("stray percent") << "https://example.com/%zz" << true;
        QTest::newRow("javascript tolerated is still refused") << "javascript:a|b" << false;
        // The right scheme is not enough: between the second and third slash there is no host, so
        // the link is refused.
        QTest::newRow("web link without a host") << "https:///path" << false;
    }
    void opensOnlyWebAndMailLinks() {
        QFETCH(QString, target);
        QFETCH(bool, opens);
        QList<QUrl> opened;
        // The opener passed in only records the URL and reports success, so the test starts no
        // browser. Counting the calls checks that a refused target never reaches the opener, which
        // the returned false alone would not show.
        const bool result = openAnswerLink(target, [&](const QUrl& url) {
            opened.append(url);
            return true;
        });
        QCOMPARE(result, opens);
        QCOMPARE(opened.size(), opens ? 1 : 0);
    }

    void selectAllCopiesFormulaSourcesBetweenTheTexts() {
        AnswerDocument document(kavex::AnswerStyles::light());
        document.setText(QStringLiteral("Before $a+b$ inline.\n\n$$\n\\frac{1}{2}\n$$\n\nAfter."));
        document.layout(500);
        // A formula is copied as its source without the dollar signs, and blocks are joined by a
        // single line break however many blank lines the Markdown had between them.
        QCOMPARE(document.selectedText(document.selectAll()),
                 QStringLiteral("Before a+b inline.\n\\frac{1}{2}\nAfter."));
    }

    void dragFromAboveToBelowCoversTheDisplayFormula() {
        AnswerDocument document(kavex::AnswerStyles::light());
        document.setText(QStringLiteral("Top line\n\n$$\nx^2\n$$\n\nBottom line"));
        document.layout(500);
        const std::vector<QRectF> formulas = document.formulaBounds();
        QCOMPARE(formulas.size(), size_t(1));
        AnswerSelection selection;
        // The point lies somewhere within the first line, and which letter it hits depends on the
        // font. That is why the last check accepts more than one beginning for the copied text.
        selection.anchor = document.hitTest(QPointF(30, 5)).position;
        selection.focus = document.hitTest(QPointF(40, document.height() - 5)).position;
        const QString copied = document.selectedText(selection);
        // The line break on each side shows that the formula was copied between the two texts and
        // not at either end of the selection.
        QVERIFY2(copied.contains(QStringLiteral("\nx^2\n")), qPrintable(copied));
        QVERIFY(copied.startsWith(QStringLiteral("p line")) ||
                copied.startsWith(QStringLiteral("op")) ||
                copied.contains(QStringLiteral("line\nx^2")));
    }

    // Edges inside a display formula are points: the formula is selected whole when the
    // edges span an area of it, and not at all when they stay on one horizontal line.
    void dragsThroughADisplayFormula_data() {
        // The numbers are multiples of the formula's size, measured from its top left corner.
        // (0.5, 0.5) is its centre, a y of 30 is thirty formula heights down, past the last line,
        // and -30 is as far above the first.
        QTest::addColumn<QPointF>("from"); // relative to the formula: (1, 1) is its bottom right
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QString>("copied");
        QTest::newRow("inside, both coordinates differ")
            << QPointF(0.1, 0.2) << QPointF(0.8, 0.9) << QStringLiteral("x^2");
        // Both ends have y 0.5, so they span a width but no height, and nothing is copied.
        QTest::newRow("inside, one horizontal line")
            << QPointF(0.1, 0.5) << QPointF(0.9, 0.5) << QString();
        QTest::newRow("from inside down into the text")
            << QPointF(0.5, 0.5) << QPointF(0.2, 30) << QStringLiteral("x^2\nBottom line");
        QTest::newRow("from the text above into it")
            << QPointF(0, -30) << QPointF(0.5, 0.5) << QStringLiteral("Top line\nx^2");
        // An x of -0.5 is to the left of the formula, so the edge falls in front of it: the text
        // above is copied and the formula is not, nor is the line break between them.
        QTest::newRow("from the text above to its left")
            << QPointF(0, -30) << QPointF(-0.5, 0.5) << QStringLiteral("Top line");
    }
    void dragsThroughADisplayFormula() {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QString, copied);
        AnswerDocument document(kavex::AnswerStyles::light());
        document.setText(QStringLiteral("Top line\n\n$$\nx^2\n$$\n\nBottom line"));
        document.layout(500);
        const QRectF formula = document.formulaBounds().at(0);
        // Turns a relative point into document coordinates and hit-tests it, so the rows hold for
        // any font and formula size.
        const auto at = [&](QPointF relative) {
            return document
                .hitTest(formula.topLeft() +
                         QPointF(relative.x() * formula.width(), relative.y() * formula.height()))
                .position;
        };
        const AnswerSelection selection{at(from), at(to)};
        QCOMPARE(document.selectedText(selection), copied);
        // Dragged the other way the result is the same.
        QCOMPARE(document.selectedText(AnswerSelection{selection.focus, selection.anchor}), copied);
    }

    // An inline formula follows the same rule inside its line of text.
    void dragsThroughAnInlineFormula_data() {
        // Uses the same units as the display formula's table. An x of 20 lies far beyond the end
        // of the line, and -20 far before its start.
        QTest::addColumn<QPointF>("from"); // relative to the formula
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QString>("copied");
        QTest::newRow("inside, both coordinates differ")
            << QPointF(0.1, 0.2) << QPointF(0.9, 0.8) << QStringLiteral("a+b");
        QTest::newRow("inside, one horizontal line")
            << QPointF(0.1, 0.5) << QPointF(0.9, 0.5) << QString();
        // Starting inside the formula and leaving it takes the whole formula along, although the
        // drag began at its centre.
        QTest::newRow("from inside to the end of the line")
            << QPointF(0.5, 0.5) << QPointF(20, 0.5) << QStringLiteral("a+b after");
        QTest::newRow("from the line's start into it")
            << QPointF(-20, 0.5) << QPointF(0.5, 0.6) << QStringLiteral("Before a+b");
    }
    void dragsThroughAnInlineFormula() {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QString, copied);
        AnswerDocument document(kavex::AnswerStyles::light());
        document.setText(QStringLiteral("Before $a+b$ after"));
        document.layout(500);
        const QRectF formula = document.formulaBounds().at(0);
        const auto at = [&](QPointF relative) {
            QPointF point = formula.topLeft() + QPointF(relative.x() * formula.width(),
                                                        relative.y() * formula.height());
            // Twenty formula widths to the left gives a negative x. With a formula 30 wide at x
            // 50, the point would be 50 - 600 = -550; it is moved to 0, the left edge where the
            // line starts.
            point.setX(std::max<qreal>(0, point.x()));
            return document.hitTest(point).position;
        };
        QCOMPARE(document.selectedText(AnswerSelection{at(from), at(to)}), copied);
        QCOMPARE(document.selectedText(AnswerSelection{at(to), at(from)}), copied);
    }

    // The keyboard crosses a display formula in one step and carries on into the next block.
    void keyboardMovesCrossFormulasWhole() {
        AnswerDocument document(kavex::AnswerStyles::light());
        document.setText(QStringLiteral("Top\n\n$$\nx^2\n$$\n\nEnd"));
        document.layout(500);
        // One step to the right by a character. value() throws when there is nowhere to go, so an
        // unexpected stop fails the test instead of passing unnoticed.
        const auto right = [&](AnswerPosition from) {
            return document.moved(from, SelectionEvent::Granularity::character, true).value();
        };
        const AnswerPosition anchor{0, 1};
        AnswerPosition focus{0, 3};
        // The focus starts after "Top". The first step enters the formula's block in front of it
        // and adds nothing, the second passes the formula, the third enters the last block, again
        // with no new text, and the fourth takes in the "E".
        const QStringList expected{QStringLiteral("op"), QStringLiteral("op\nx^2"),
                                   QStringLiteral("op\nx^2"), QStringLiteral("op\nx^2\nE")};
        for (const QString& text : expected) {
            focus = right(focus);
            QCOMPARE(document.selectedText({anchor, focus}), text);
        }
        // {2, 3} is the end of the last block, so there is no position further on and the move
        // yields nothing.
        QCOMPARE(document.moved({2, 3}, SelectionEvent::Granularity::word, true), std::nullopt);
        // Going back from behind the formula leads to offset 0 at once. Offset 1, which stands for
        // a point inside it, is not a stop for the keyboard.
        QCOMPARE(document.moved({1, 2}, SelectionEvent::Granularity::character, false),
                 AnswerPosition(1, 0));
    }

    // Carets, which vertical keyboard moves start from, sit where their edges are.
    void caretsLieAtTheirEdges() {
        AnswerDocument document(kavex::AnswerStyles::light());
        document.setText(QStringLiteral("Top $y$ line\n\n$$\nx^2\n$$\n\n```\ncode\n```"));
        document.layout(500);
        const std::vector<QRectF> formulas = document.formulaBounds();
        const QRectF inlineFormula = formulas.at(0);
        const QRectF display = formulas.at(1);
        QCOMPARE(document.caretRect({0, 0})->left(), 0.0);
        // "Top " is four characters long, so offset 4 is the edge just before the inline formula.
        QCOMPARE(document.caretRect({0, 4})->left(), inlineFormula.left());
        QCOMPARE(document.caretRect({1, 0})->left(), display.left());
        QCOMPARE(document.caretRect({1, 2})->left(), display.right());
        // Offset 1 in a display formula comes with a point measured from the formula's top left
        // corner, so the caret sits 3 pixels in from the left edge.
        QCOMPARE(document.caretRect({1, 1, QPointF(3, 4)})->left(), display.left() + 3);
        const QRectF code = *document.caretRect({2, 2});
        QVERIFY(code.top() > display.bottom());
        QVERIFY(code.left() > document.caretRect({2, 0})->left());
        // The blocks are numbered 0 to 2 here, so a position in block 3 has no caret rectangle.
        QVERIFY(!document.caretRect({3, 0}));
    }

    // A view following the stream paints again only from the changed top down: everything
    // above it must look exactly as it did.
    void nothingAboveTheChangedTopChanges_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("step");
        QTest::newRow("blocks")
            << QStringLiteral(
                   "# Заголовок\n\nАбзац с $x^2$ и **жирным** текстом, который переносится на "
                   "следующую строку при узкой ширине.\n\n- пункт\n- второй\n\n| a | b "
                   "|\n|---|---|\n"
                   "| 1 | 2 |\n\n$$\n\\frac{1}{2}\n$$\n\n```python\nprint(1)\n```\n\nКонец.")
            << 3;
        // A block growing line by line changes from its last lines; one whose earlier lines
        // change late (emphasis closing, a table's columns widening) from there.
        QTest::newRow("inside blocks")
            << QStringLiteral(
                   "Абзац *с курсивом, который закрывается только через несколько строк, с `кодом` "
                   "и $\\sqrt{x}$ на перенесённых строках*, и "
                   "словом-без-пробелов-которое-не-влезает."
                   "\n\n| a | b |\n|---|---|\n| 1 | 2 |\n| длинная ячейка | 3 |\n\n```\nline\n"
                   "identifier_that_is_much_wider_than_the_column_and_wraps = 1\nend\n```\n\n"
                   "1. пункт, длинный настолько, что переносится\n2. второй\n")
            << 1;
    }

    // Feeds the answer in growing prefixes to one document and paints it anew after each. The rows
    // above the reported top must be byte for byte those of the previous picture; otherwise a view
    // that repaints only from there down would keep stale rows.
    void nothingAboveTheChangedTopChanges() {
        QFETCH(QString, answer);
        QFETCH(int, step);
        AnswerDocument document(kavex::AnswerStyles::light());
        QImage before;
        for (qsizetype end = 1; end <= answer.size(); end += step) {
            document.setText(answer.left(end));
            document.layout(300);
            // Rounded down, so a row that the changed top cuts through counts as changed and is
            // not compared.
            const int changed = int(std::floor(document.takeChangedTop()));
            QImage after(300, int(std::ceil(document.height())) + 1, QImage::Format_ARGB32);
            after.fill(Qt::white);
            QPainter painter(&after);
            document.paint(painter, {0, 0}, QRectF());
            painter.end();
            // On the first pass the previous picture is null with height 0, so no rows are
            // compared. Later, the smaller height keeps both row pointers in range when the
            // document shrinks. The two images are 300 wide in one format, so their lines have the
            // same number of bytes.
            const int rows = std::min({changed, before.height(), after.height()});
            for (int y = 0; y < rows; ++y) {
                QVERIFY2(std::memcmp(before.constScanLine(y), after.constScanLine(y),
                                     size_t(after.bytesPerLine())) == 0,
                         qPrintable(QStringLiteral("row %1 of %2 changed at %3 characters")
                                        .arg(y)
                                        .arg(changed)
                                        .arg(end)));
            }
            before = after;
        }
        // Nothing new: nothing to paint again; a new width: everything.
        QCOMPARE(document.takeChangedTop(), document.height());
        // Another width wraps the lines anew, so the changed top has to go back to the very top
        // even though the text is the same.
        document.layout(250);
        QCOMPARE(document.takeChangedTop(), 0.0);
    }

    // A streamed answer is handed over as it grows: after every piece the document holds
    // what a fresh render of the same text holds, and
    // a picture kept up by painting only from the changed top down ends up, pixel for pixel,
    // as a fresh render painted whole.
    void aGrowingTextRendersAsAFreshRender_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("step");
        // Much of this text changes its meaning as more arrives: a plain line becomes a heading
        // once its underline is there, and the [ref] link is defined only further down. A document
        // that updated just the end would go wrong at such places.
        const QString tricky = QStringLiteral(
            "Заголовок\n=========\n\nАбзац с $x^2 + y^2$ и **жирным**, продолжается\nленивой "
            "строкой.\n\n- пункт с `кодом`\n- второй\n  с продолжением\n\n  1. вложенный\n\n"
            "> цитата\nленивое продолжение цитаты\n\n| a | b |\n|:--|--:|\n| $\\alpha$ | 2 |\n"
            "| длинная ячейка таблицы | 3 |\n\n$$\n\\int_0^1 f(x)\\,dx\n$$\n\n"
            "```python\ndef f(x):\n    return x ** 2\n```\n\n~~~\nбез языка\n~~~\n\n"
            "Вторая строка станет заголовком\n---\n\n\\[ \\frac{a}{b} \\]\n\n"
            "Ссылка [сюда][ref] и [^1].\n\n[ref]: https://example.com\n[^1]: Сноска.\n\n"
            "### Конец $$e^{i\\pi}$$\n\n* * *\n\nПоследний абзац");
        QTest::newRow("by characters") << tricky << 1;
        QTest::newRow("by uneven pieces") << tricky << 7;
        // The copies are joined without a line break, so the last paragraph of one runs straight
        // into the first heading of the next. Pieces of 131 characters are cut without regard to
        // the Markdown, so a fence or formula can be split between two of them.
        QTest::newRow("by fragments of a stream") << tricky.repeated(4) << 131;
    }

    void aGrowingTextRendersAsAFreshRender() {
        QFETCH(QString, answer);
        QFETCH(int, step);
        // In the background, highlighting could finish at different times for the two documents,
        // and their pictures would then differ for no other reason.
        HighlightService::instance().setSynchronous(true);
        constexpr int kWidth = 320;
        // Paints the document as a view would: rows above the changed top are copied from the kept
        // picture and the rest is painted. Without a kept picture, no rows are copied and
        // everything is painted.
        const auto picture = [](const AnswerDocument& document, const QImage* kept,
                                qreal changedTop) {
            QImage image(kWidth, int(std::ceil(document.height())) + 1,
                         QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            // The changed top may lie below the end of either picture, for instance when nothing
            // changed or the document got shorter, so it is limited to the rows that both have.
            const int keptRows = kept ? std::clamp(int(std::floor(changedTop)), 0,
                                                   std::min(kept->height(), image.height()))
                                      : 0;
            for (int y = 0; y < keptRows; ++y)
                std::memcpy(image.scanLine(y), kept->constScanLine(y),
                            size_t(image.bytesPerLine()));
            QPainter painter(&image);
            const QRectF dirty(0, keptRows, kWidth, image.height() - keptRows);
            // Without the clip, a line reaching above the dirty area would be painted a second
            // time over copied rows, and its soft edges would come out darker than in a single
            // painting.
            painter.setClipRect(dirty);
            document.paint(painter, QPointF(0, 0), dirty);
            return image;
        };
        AnswerDocument streamed(kavex::AnswerStyles::light());
        QImage kept;
        for (qsizetype end = 0; end < answer.size();) {
            // The last piece may be shorter than the step; cutting it at the size makes the loop
            // finish on exactly the full text.
            end = std::min(answer.size(), end + step);
            const QString text = answer.left(end);
            streamed.setText(text);
            streamed.layout(kWidth);
            // The changed top has to be taken after layout() and once per piece, as it covers what
            // has changed since it was last taken.
            kept = picture(streamed, kept.isNull() ? nullptr : &kept, streamed.takeChangedTop());
            AnswerDocument fresh(kavex::AnswerStyles::light());
            fresh.setText(text);
            fresh.layout(kWidth);
            QCOMPARE(streamed.text(), text);
            // Structure, height, search texts, button places and formula bounds are compared after
            // each piece, so a failure points to the first prefix that goes wrong.
            QCOMPARE(streamed.dump(), fresh.dump());
            QCOMPARE(streamed.height(), fresh.height());
            QCOMPARE(streamed.searchTexts(), fresh.searchTexts());
            QCOMPARE(streamed.copyButtonRects(), fresh.copyButtonRects());
            QCOMPARE(streamed.formulaBounds(), fresh.formulaBounds());
            // Painting the fresh document whole is costly, so pictures are compared only now and
            // then, and at the end. With step 1 that is once in 97 characters; with step 7 one end
            // in each stretch of 97 leaves a remainder from 0 to 6; with step 131 the condition
            // holds for each piece.
            if (end == answer.size() || end % 97 < step) {
                const QImage whole = picture(fresh, nullptr, 0);
                QVERIFY2(kept == whole, qPrintable(QStringLiteral("the picture differs at %1 "
                                                                  "characters")
                                                       .arg(end)));
            }
        }
        HighlightService::instance().setSynchronous(false);
    }

    void wordUnderThePointer() {
        AnswerDocument document(kavex::AnswerStyles::light());
        document.setText(QStringLiteral("Bottom line, here\n\n$$\nx^2\n$$"));
        document.layout(500);
        const QRectF formula = document.formulaBounds().at(0);
        // A formula counts as one word, so a hit at its centre selects its whole source.
        QCOMPARE(document.selectedText(document.wordAt(formula.center())), QStringLiteral("x^2"));
        QCOMPARE(document.selectedText(document.wordAt(QPointF(3, 8))), QStringLiteral("Bottom"));
    }

    void copyButtonGivesTheCodeAsReceived() {
        AnswerDocument document(kavex::AnswerStyles::light());
        document.setText(QStringLiteral("```python\n\tx = 1\n\n```\n"));
        document.layout(400);
        // The button sits in the top right corner of the block.
        const AnswerHit hit = document.hitTest(QPointF(400 - 30, 25));
        // The button hands over the code as it came, with the tab and the empty last line. The
        // selection checked below differs: there the tab is eight spaces and the empty line is
        // gone.
        QCOMPARE(hit.copyCode, QStringLiteral("\tx = 1\n\n"));
        // A point on the code itself is no hit on the button, so it must carry no code to copy.
        const AnswerHit code = document.hitTest(QPointF(50, 55));
        QVERIFY(code.copyCode.isEmpty());
        QCOMPARE(document.selectedText(document.selectAll()), QStringLiteral("        x = 1"));
    }

    void reportsLinksUnderThePointer() {
        AnswerDocument document(kavex::AnswerStyles::light());
        document.setText(QStringLiteral("[site](https://example.com) tail"));
        document.layout(400);
        QCOMPARE(document.hitTest(QPointF(5, 10)).link, QStringLiteral("https://example.com"));
        // x 300 is to the right of this short line, so the hit must not borrow the link from the
        // nearest text.
        QCOMPARE(document.hitTest(QPointF(300, 10)).link, QString());
    }

    void formulaErrorShowsTheMessageAndTheRestRenders() {
        AnswerDocument document(kavex::AnswerStyles::light());
        // \frac needs two arguments and gets one. The error message has to take the formula's
        // place in the text without stopping the paragraph after it from being rendered.
        document.setText(QStringLiteral("Bad $\\frac{1}$ here.\n\nNext paragraph."));
        document.layout(500);
        const QString all = document.selectedText(document.selectAll());
        QVERIFY2(all.contains(QStringLiteral("Error")), qPrintable(all));
        QVERIFY(all.endsWith(QStringLiteral("Next paragraph.")));
    }

    void highlightingArrivesLaterAndAsksForARepaint() {
        AnswerDocument document(kavex::AnswerStyles::light());
        // Attached before the text is set, so a signal sent early would be recorded as well.
        QSignalSpy repaint(&document, &AnswerDocument::repaintNeeded);
        // The test object's address goes into the function name, so the code differs from that of
        // the other tests and a stored result for the same text could not stand in for the work.
        document.setText(QStringLiteral("```rust\nfn unique_%1() {}\n```").arg(quintptr(this)));
        document.layout(400);
        // wait() runs the event loop, which a result from the background needs to arrive, and
        // gives up with false after five seconds.
        QVERIFY(repaint.wait(5000));
    }

    void paintsTextFormulasAndCode() {
        HighlightService::instance().setSynchronous(true);
        AnswerDocument document(kavex::AnswerStyles::light());
        document.setText(QStringLiteral("# Title\n\nText $x^2$.\n\n```go\nfunc f() {}\n```\n\n| a "
                                        "| b |\n|---|---|\n| 1 | 2 |"));
        document.layout(400);
        // The cast drops the fraction, so one row is added: a height of 120.6 gives 121 rows and
        // the last line is not cut off.
        QImage image(400, int(document.height()) + 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            // The painter ends with this inner block, before the image is read.
            QPainter painter(&image);
            document.paint(painter, QPointF(0, 0), QRectF());
        }
        // Counts pixels darker than mid grey on the white page. The exact number depends on fonts,
        // so 200 only tells a drawn page from an almost empty one.
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        }
        QVERIFY(dark > 200);
        HighlightService::instance().setSynchronous(false);
    }
};

QTEST_MAIN(TestAnswerDocument)
#include "tst_answerdocument.moc"
