// SPDX-License-Identifier: MIT
// Bad input ends in a precise error value, never a crash or a hang; good input lays out
// the same way every time and paints inside its metrics.
#include "tex/Formula.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <thread>
#include <vector>

// Feeds TeX source strings to tex::layout and checks what the returned Formula reports: validity,
// error text, metrics, line breaks, links, a textual dump and painted pixels. A failed layout
// comes back as an ordinary value, so it is examined through isValid() and errorMessage() with no
// exception handling. Slots ending in _data fill a table, and Qt Test runs the slot of the same
// base name once per row; the column names must match the QFETCH names. The remaining slots use
// fixed sources and compare styles, copies, threads or repeated calls. No slot depends on another
// having run.
class TexErrorsTest : public QObject {
    Q_OBJECT

private slots:
    // Messages are compared whole, so a row pins the wording, the quoted name and the argument
    // number. Changing an error text in the parser means changing its row here.
    void badInputGivesAPreciseError_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown command") << "x + \\foo"
                                         << "ParseError: Undefined control sequence: \\foo";
        QTest::newRow("unclosed brace") << "\\frac{a}{b"
                                        << "ParseError: Missing close brace '}'";
        QTest::newRow("extra brace") << "a}"
                                     << "ParseError: Extra close brace '}'";
        // Only the first of two arguments is given, so the message has to count: argument 1 was
        // read and argument 2 is the one reported.
        QTest::newRow("missing argument") << "\\frac{a}"
                                          << "ParseError: Missing argument 2 for \\frac";
        QTest::newRow("missing sqrt argument") << "\\sqrt"
                                               << "ParseError: Missing argument 1 for \\sqrt";
        QTest::newRow("script without argument")
            << "x^"
            << "ParseError: Expected group after '^', got end of input";
        QTest::newRow("double superscript") << "x^2^3"
                                            << "ParseError: Double superscript";
        QTest::newRow("double subscript") << "x_2_3"
                                          << "ParseError: Double subscript";
        QTest::newRow("unknown environment") << "\\begin{foo}x\\end{foo}"
                                             << "ParseError: No such environment: foo";
        // Both names appear in the message, the opening one first, so the parser has to remember
        // which environment it is in when it reaches \end.
        QTest::newRow("mismatched end")
            << "\\begin{pmatrix}x\\end{bmatrix}"
            << "ParseError: Mismatch: \\begin{pmatrix} matched by \\end{bmatrix}";
        QTest::newRow("missing end") << "\\begin{matrix}a & b"
                                     << "ParseError: Missing \\end{matrix}";
        QTest::newRow("end without begin") << "x \\end{matrix}"
                                           << "ParseError: \\end without matching \\begin";
        QTest::newRow("right without left") << "x \\right)"
                                            << "ParseError: \\right without matching \\left";
        // The brace group is still open when \right arrives, yet the stray \right is what gets
        // reported, not a missing close brace.
        QTest::newRow("right inside a group") << "{a \\right)}"
                                              << "ParseError: \\right without matching \\left";
        QTest::newRow("left without right") << "\\left( x"
                                            << "ParseError: \\left without matching \\right";
        // The space after \left is skipped, so the delimiter being judged is the letter a. The
        // later \right) is well formed and cannot be the cause of the error.
        QTest::newRow("bad delimiter") << "\\left a \\right)"
                                       << "ParseError: Invalid delimiter 'a' after \\left";
        QTest::newRow("bad colour") << "\\color{nocolour} x"
                                    << "ParseError: Invalid color: 'nocolour'";
        QTest::newRow("limits without operator")
            << "x\\limits^2"
            << "ParseError: Limit controls must follow a math operator";
        QTest::newRow("text command in text mode only")
            << "\\text{\\frac{a}{b}}"
            << "ParseError: Can't use \\frac in text mode";
        QTest::newRow("dollar in math") << "a $ b"
                                        << "ParseError: Unexpected '$' in math mode";
        // After C++ escaping the source is the letter a, a space and one backslash with nothing
        // behind it to form a command.
        QTest::newRow("trailing backslash") << "a \\"
                                            << "ParseError: Unexpected '\\' at the end of input";
        QTest::newRow("bad dimension") << "\\hspace{wide}"
                                       << "ParseError: Invalid dimension 'wide' for \\hspace";
        QTest::newRow("definition without body") << "\\def\\a#1"
                                                 << "ParseError: Missing body for \\a";
        // Two braces are open when the input ends, the subscript's and the substack's. The row
        // separator inside must not hide that.
        QTest::newRow("unclosed substack") << "\\sum_{\\substack{a \\\\ b"
                                           << "ParseError: Missing close brace '}'";
        QTest::newRow("alignment tab outside an environment")
            << "a & b"
            << "ParseError: Misplaced alignment tab '&' outside an environment";
        // The full stop between #1 and the body would be a delimiter in TeX. It is refused by name
        // instead of being read as part of the body.
        QTest::newRow("delimited macro parameter")
            << "\\def\\a#1.{#1}"
            << "ParseError: Delimited macro parameters are not supported in \\a";
    }

    void badInputGivesAPreciseError() {
        QFETCH(QString, source);
        QFETCH(QString, message);
        const tex::Formula f = tex::layout(source, tex::Style::Display);
        QVERIFY(!f.isValid());
        QCOMPARE(f.errorMessage(), message);
        // Nothing of a partly read formula survives an error: even for "x + \foo", whose beginning
        // is fine, the width is exactly 0.
        QCOMPARE(f.width(), 0.0);
    }

    // Apart from the two macro loops, the sources are well formed or merely huge, so a limit has
    // to stop them and not a syntax error. Only the start of the message is given because some
    // messages go on with details, such as the number of levels.
    void runawayInputHitsALimit_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("messageStart");
        // Each expansion of \a leaves two more, so the work would double without end if expansions
        // were not counted.
        QTest::newRow("self-expanding macro") << "\\def\\a{\\a\\a}\\a"
                                              << "LimitError: Too many macro expansions";
        QTest::newRow("self-recursive newcommand") << "\\newcommand{\\b}{x\\b}\\b"
                                                   << "LimitError: Too many macro expansions";
        QTest::newRow("deep braces")
            << QString(500, u'{') + QString(500, u'}') << "LimitError: Formula nests too deeply";
        // One level past the boundary: 61 groups must fail, while nestingWithinTheLimitIsAccepted
        // shows that 60 pass. Change both together with the limit.
        QTest::newRow("one group more than the limit")
            << QString(61, u'{') + QString(61, u'}')
            << "LimitError: Formula nests too deeply (more than 60 levels)";
        // No braces are involved here. Each \sqrt takes the next \sqrt as its argument, so depth
        // has to be counted for bare arguments as well as for groups.
        QTest::newRow("deep unbraced arguments")
            << QStringLiteral("\\sqrt").repeated(500) + QStringLiteral("x")
            << "LimitError: Formula nests too deeply";
        // The second part closes each numerator and adds an empty denominator, which keeps all 200
        // nested fractions balanced.
        QTest::newRow("deep fractions")
            << QStringLiteral("\\frac{").repeated(200) + QStringLiteral("}{}").repeated(200)
            << "LimitError: Formula nests too deeply";
        // Short source, many atoms: 19000 x, 100 \alpha and 100 uses of \m at 10 letters each make
        // 20100 atoms from only 19818 characters. The length limit must therefore stay above that
        // size, or this row would report the wrong limit.
        QTest::newRow("too many atoms")
            << QStringLiteral("x").repeated(19000) + QStringLiteral("\\alpha").repeated(100) +
                   QStringLiteral("\\def\\m{yyyyyyyyyy}") + QStringLiteral("\\m").repeated(100)
            << "LimitError: Formula has too many atoms";
        QTest::newRow("deep chemistry groups") << QStringLiteral("\\ce{") + QString(3000, u'{') +
                                                      QString(3000, u'}') + QStringLiteral("}")
                                               << "LimitError: Formula nests too deeply";
        QTest::newRow("too long") << QString(30000, u'x') << "LimitError: Formula is longer than";
        // 5000 tabs make 5001 cells in a single row. At about 10000 characters the source is far
        // shorter than the previous row's, so the cell count is what stops it.
        QTest::newRow("huge matrix")
            << QStringLiteral("\\begin{matrix}") + QStringLiteral("a&").repeated(5000) +
                   QStringLiteral("\\end{matrix}")
            << "LimitError: Too many cells in an array";
    }

    void runawayInputHitsALimit() {
        QFETCH(QString, source);
        QFETCH(QString, messageStart);
        const tex::Formula f = tex::layout(source, tex::Style::Display);
        QVERIFY(!f.isValid());
        QVERIFY2(f.errorMessage().startsWith(messageStart), qPrintable(f.errorMessage()));
    }

    void nestingWithinTheLimitIsAccepted() {
        const tex::Formula f =
            tex::layout(QString(60, u'{') + u'x' + QString(60, u'}'), tex::Style::Text);
        QVERIFY2(f.isValid(), qPrintable(f.errorMessage()));
    }

    // The style travels through the table as an int and is cast back in the test. The last column
    // is the number of allowed break points.
    void inlineFormulasBreakAfterRelationsAndOperators_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("breaks");
        const int text = int(tex::Style::Text);
        QTest::newRow("operator and relation") << "a + b = c" << text << 2;
        // The minus follows a relation and has no left operand, so it counts as a sign, and only
        // the equals sign offers a break.
        QTest::newRow("unary minus is no operator") << "a = -b" << text << 1;
        // The colon and the equals sign are neighbouring relations. A break between them would
        // split the symbol, so one point after the pair is expected.
        QTest::newRow("a run of relations breaks once") << "a := b" << text << 1;
        QTest::newRow("nothing inside a group") << "{a + b} \\left( c = d \\right)" << text << 0;
        // A break after the final plus would leave an empty next line, so it is not offered.
        QTest::newRow("last operator ends the formula") << "a +" << text << 0;
        QTest::newRow("display formulas do not break")
            << "a + b = c" << int(tex::Style::Display) << 0;
    }
    void inlineFormulasBreakAfterRelationsAndOperators() {
        QFETCH(QString, source);
        QFETCH(int, style);
        QFETCH(int, breaks);
        const tex::Formula f = tex::layout(source, static_cast<tex::Style>(style));
        QVERIFY2(f.isValid(), qPrintable(f.errorMessage()));
        const auto points = f.lineBreaks();
        QCOMPARE(int(points.size()), breaks);
        // Points must run left to right without overlapping: a line ends after the place where the
        // previous one resumed, and the next resumes at or after that end. Starting from 0 also
        // rules out an empty first line, and resume < width rules out an empty last one.
        qreal last = 0;
        for (const auto& [end, resume] : points) {
            QVERIFY(end > last && resume >= end && resume < f.width());
            last = resume;
        }
    }

    void cyrillicTextTakesTheLatinModernDesign() {
        const tex::Formula f = tex::layout(u"\\text{ж}\\textbf{ж}\\textit{ж}", tex::Style::Text);
        QVERIFY2(f.isValid(), qPrintable(f.errorMessage()));
        const QString dump = f.dump();
        // The colon closes the font name in the dump, so "glyph wd:" cannot be satisfied by a wdbf
        // or wdit glyph, and each of the three text styles is proved separately.
        QVERIFY2(dump.contains(QStringLiteral("glyph wd:")) &&
                     dump.contains(QStringLiteral("glyph wdbf:")) &&
                     dump.contains(QStringLiteral("glyph wdit:")),
                 qPrintable(dump));
        // Left without a colon on purpose of matching, this prefix rejects every font name that
        // begins with fb.
        QVERIFY(!dump.contains(QStringLiteral("glyph fb")));
    }

    void linksKeepTheirTargetsAndPlaces() {
        const tex::Formula f = tex::layout(
            u"a + \\href{https://a.example}{b} + \\url{mailto:x@y.z}", tex::Style::Text);
        QVERIFY2(f.isValid(), qPrintable(f.errorMessage()));
        const auto links = f.links();
        // QCOMPARE returns from the slot on a mismatch, so the indexing below is reached only with
        // exactly two links.
        QCOMPARE(links.size(), size_t(2));
        QCOMPARE(links[0].target, QStringLiteral("https://a.example"));
        QCOMPARE(links[1].target, QStringLiteral("mailto:x@y.z"));
        QVERIFY(links[0].rect.right() <= links[1].rect.left());
        // Link rectangles are measured from the left end of the baseline with y growing downwards,
        // so a letter standing on the baseline has a negative top. The left edge is positive
        // because "a +" comes first.
        QVERIFY(links[0].rect.top() < 0 && links[0].rect.left() > 0);
    }

    void hugeStretchStaysBounded() {
        // A delimiter around a very tall matrix is an assembly of bounded size.
        const QString tall = QStringLiteral("\\left(\\begin{matrix}") +
                             QStringLiteral("x\\\\").repeated(900) +
                             QStringLiteral("\\end{matrix}\\right)");
        const tex::Formula f = tex::layout(tall, tex::Style::Display);
        QVERIFY2(f.isValid(), qPrintable(f.errorMessage()));
        // 900 rows at more than 20 units each on average means over 18000 units of height, which
        // shows that the rows were really stacked and not cut off.
        QVERIFY(f.ascent() + f.descent() > 900 * 20);
    }

    void layingOutTwiceGivesTheSameResult() {
        const QString source =
            QStringLiteral("\\sum_{k=1}^n \\frac{1}{k^2} + \\sqrt[3]{\\ce{H2O}}");
        const tex::Formula a = tex::layout(source, tex::Style::Display);
        const tex::Formula b = tex::layout(source, tex::Style::Display);
        QVERIFY(a.isValid());
        QCOMPARE(a.dump(), b.dump());
        QCOMPARE(a.width(), b.width());
    }

    void threadsLayOutIndependently() {
        // Answers may be laid out off the GUI thread; the engine keeps no shared mutable state.
        const QString source = QStringLiteral(
            "\\begin{pmatrix} \\frac{1}{2} & \\sqrt{x} \\\\ \\text{ж} & \\ce{H2O} \\end{pmatrix}");
        const QString expected = tex::layout(source, tex::Style::Display).dump();
        // The slots exist before any thread starts, so the vector never reallocates while threads
        // write to it, and each thread touches only its own element.
        std::vector<QString> dumps(4);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < dumps.size(); ++i)
            threads.emplace_back([&, i] {
                // Each round overwrites the slot, so 4 threads make 200 overlapping layouts and
                // the last dump of each is compared.
                for (int k = 0; k < 50; ++k)
                    dumps[i] = tex::layout(source, tex::Style::Display).dump();
            });
        // Join before comparing: a failing QCOMPARE returns at once, and destroying a std::thread
        // that is still joinable ends the whole program.
        for (std::thread& t : threads)
            t.join();
        for (const QString& d : dumps)
            QCOMPARE(d, expected);
    }

    void inlineStyleIsSmallerThanDisplay() {
        const QString source = QStringLiteral("\\sum_{i=1}^n \\frac{a_i}{b_i}");
        const tex::Formula display = tex::layout(source, tex::Style::Display);
        const tex::Formula inlined = tex::layout(source, tex::Style::Text);
        QVERIFY(display.ascent() + display.descent() > inlined.ascent() + inlined.descent());
    }

    void paintingStaysInsideTheMetricsAndUsesTheColours() {
        tex::Options options;
        options.pixelSize = 30;
        options.colour = Qt::black;
        const tex::Formula f =
            tex::layout(QStringLiteral("\\textcolor{red}{x^2} + \\sqrt{\\frac{1}{y}} + \\text{ёж}"),
                        tex::Style::Display, options);
        QVERIFY2(f.isValid(), qPrintable(f.errorMessage()));
        const int margin = 20;
        // The margin gives stray ink somewhere to land, so that it is seen instead of being
        // clipped at the image edge.
        QImage image(int(f.width()) + 2 * margin, int(f.ascent() + f.descent()) + 2 * margin,
                     QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            // The paint origin is the left end of the baseline, not the top left corner, hence the
            // added ascent.
            f.paint(painter, QPointF(margin, margin + f.ascent()));
        }
        bool red = false;
        bool dark = false;
        // Two pixels of slack absorb antialiasing and the truncation to int. With a width of 100.7
        // the formula spans 20 to 120.7, and columns 18 to 121 are accepted.
        const QRect inside(margin - 2, margin - 2, int(f.width()) + 4,
                           int(f.ascent() + f.descent()) + 4);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c == Qt::white)
                    continue;
                QVERIFY2(inside.contains(x, y),
                         qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
                // Edge pixels are blended with the white background, so the thresholds look for at
                // least one nearly solid pixel of each colour: red from \textcolor, dark from
                // options.colour.
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    red = true;
                if (c.red() < 60 && c.green() < 60 && c.blue() < 60)
                    dark = true;
            }
        QVERIFY(red);
        QVERIFY(dark);
    }

    void aCopyPaintsLikeTheOriginal() {
        const tex::Formula f =
            tex::layout(QStringLiteral("\\frac{a}{b} + \\color{blue} x^2"), tex::Style::Display);
        const tex::Formula copy = f;
        QCOMPARE(copy.dump(), f.dump());
        const auto render = [](const tex::Formula& formula, QPointF origin) {
            QImage image(120, 80, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            formula.paint(painter, origin);
            return image;
        };
        const QImage first = render(f, QPointF(10, 40));
        QCOMPARE(render(copy, QPointF(10, 40)), first);
        // Moving the origin moves the picture (the gathered runs are relative to it).
        const QImage moved = render(f, QPointF(30, 40));
        // Both cuts start at their own origin, x = 30 and x = 10. They are 90 wide because the
        // moved one then ends exactly at the image's right edge, 30 + 90 = 120.
        QCOMPARE(moved.copy(30, 0, 90, 80), first.copy(10, 0, 90, 80));
        QVERIFY(!tex::Formula().isValid());
    }
};

QTEST_MAIN(TexErrorsTest)
#include "tst_texerrors.moc"
