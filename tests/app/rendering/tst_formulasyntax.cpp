// SPDX-License-Identifier: MIT
#include "rendering/markdown/AnswerNode.h"
#include "rendering/markdown/MarkdownParser.h"

#include <QTest>

using namespace kavex::rendering;

namespace {

// The formulas of a text in reading order, as "d:" (display) or "t:" (text) plus the TeX.
QStringList formulasOf(const AnswerNode& node) {
    QStringList found;
    if (node.kind == AnswerNode::Kind::Latex)
        found.append((node.flag ? QStringLiteral("d:") : QStringLiteral("t:")) + node.text);
    for (const AnswerNode& child : node.children)
        found += formulasOf(child);
    return found;
}

} // namespace

class TestFormulaSyntax : public QObject {
    Q_OBJECT
private slots:
    void findsFormulasByTheDelimiterRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("formulas");
        const auto none = QStringList();
        QTest::newRow("two prices") << "It costs $5 and $10 today" << none;
        QTest::newRow("dollars followed by full stop") << "Let $x+1$." << QStringList{"t:x+1"};
        QTest::newRow("dollars followed by a letter") << "Let $x+1$a" << QStringList{"t:x+1"};
        QTest::newRow("dollars at line end") << "Let $x$" << QStringList{"t:x"};
        QTest::newRow("full-width comma") << "式 $x$，" << QStringList{"t:x"};
        QTest::newRow("double dollars inline") << "so $$a^2$$ here" << QStringList{"d:a^2"};
        QTest::newRow("parentheses with blanks") << "see ( a+b ) now" << QStringList{"t:a+b"};
        QTest::newRow("parentheses without blanks") << "see (a+b) now" << none;
        QTest::newRow("brackets with blanks") << "see [ \\sum i ] now" << QStringList{"d:\\sum i"};
        QTest::newRow("brackets without blanks") << "see [x] now" << none;
        QTest::newRow("backslash parentheses") << "a \\(x^2\\) b" << QStringList{"t:x^2"};
        QTest::newRow("backslash brackets inline") << "a \\[x^2\\] b" << QStringList{"d:x^2"};
        QTest::newRow("chemistry kept as a command")
            << "water \\ce{H2O} is" << QStringList{"t:\\ce{H2O}"};
        QTest::newRow("units kept as a command") << "a \\pu{5 kg} b" << QStringList{"t:\\pu{5 kg}"};
        QTest::newRow("escaped dollar inside") << "$a\\$b$ ok" << QStringList{"t:a\\$b"};
        QTest::newRow("escaped dollar is no opener") << "\\$x$ y" << none;
        QTest::newRow("shortest match") << "$a$ and $b$ end" << QStringList{"t:a", "t:b"};
        QTest::newRow("not across lines") << "$a\nb$ c" << none;
        QTest::newRow("dollars in a code span") << "`$x$ `" << none;
        QTest::newRow("not into a code span") << "$5 `a $b$ c`" << none;
        QTest::newRow("no emphasis inside")
            << "$a_1 * b_2 * c$ ." << QStringList{"t:a_1 * b_2 * c"};
        QTest::newRow("block of double dollars")
            << "$$\nx = 1\n$$\nafter" << QStringList{"d:x = 1"};
        QTest::newRow("block of single dollars") << "$\na\nb\n$" << QStringList{"d:a\nb"};
        QTest::newRow("unclosed block runs to the end")
            << "text\n$$\n\\frac{a}{b}\nc" << QStringList{"d:\\frac{a}{b}\nc"};
        QTest::newRow("one-line bracket block") << "\\[ E = mc^2 \\]" << QStringList{"d:E = mc^2"};
        QTest::newRow("empty block renders nothing") << "$$\n$$" << none;
        QTest::newRow("fenced code keeps dollars") << "```\n$$\nx\n$$\n```" << none;
        QTest::newRow("indented block in a list") << "1. step\n   $$\n   y\n   $$\n"
                                                  << QStringList{"d:y"};
        QTest::newRow("formula in a table cell")
            << "| a |\n|---|\n| $x|y$ |" << QStringList{"t:x|y"};
        // Markdown's dollar rule: the first "$" after an opener is its only closer.
        QTest::newRow("ordinal suffix") << "$n$-й элемент" << QStringList{"t:n"};
        QTest::newRow("inside parentheses") << "(где $n > 0$)" << QStringList{"t:n > 0"};
        QTest::newRow("inside strong") << "**Ответ: $x = 2$**" << QStringList{"t:x = 2"};
        QTest::newRow("before a semicolon") << "$x$; and" << QStringList{"t:x"};
        QTest::newRow("before a parenthesis") << "($x$) and" << QStringList{"t:x"};
        QTest::newRow("price then formula")
            << "Price $5 and $10; formula $a^2+b^2=c^2$ here." << QStringList{"t:a^2+b^2=c^2"};
        QTest::newRow("prices with cents") << "It is $5.99 or $10.50 now" << none;
        QTest::newRow("three prices") << "I paid $5, you paid $10, total $15." << none;
        QTest::newRow("closer before a digit") << "$x$5 $y$" << QStringList{"t:y"};
        QTest::newRow("blank after the opener") << "$ x$ and" << none;
        QTest::newRow("blank before the closer") << "$x $ and" << none;
        QTest::newRow("double dollars before a parenthesis") << "($$a$$)" << QStringList{"d:a"};
        QTest::newRow("backslash parentheses before a hyphen") << "\\(n\\)-й" << QStringList{"t:n"};
        QTest::newRow("backslash parentheses before a letter") << "\\(b\\)x" << none;
        QTest::newRow("bracket pair before a link target") << "[ a ](b)" << none;
        QTest::newRow("chemistry with nested braces")
            << "so \\ce{Fe^{3+} + e- -> Fe^{2+}} here"
            << QStringList{"t:\\ce{Fe^{3+} + e- -> Fe^{2+}}"};
        QTest::newRow("chemistry before a parenthesis")
            << "(\\ce{H2O})" << QStringList{"t:\\ce{H2O}"};
        // Display blocks as models write them.
        QTest::newRow("bracket block on its own lines")
            << "text\n\\[\n\\sum_i x_i\n\\]\nafter" << QStringList{"d:\\sum_i x_i"};
        QTest::newRow("bracket block starting on its line")
            << "\\[ a +\nb \\]" << QStringList{"d:a +\nb"};
        QTest::newRow("bracket block ending on its line")
            << "\\[\na = b\\]" << QStringList{"d:a = b"};
        QTest::newRow("unclosed bracket block runs to the end") << "\\[\na" << QStringList{"d:a"};
        QTest::newRow("dollar block starting on its line")
            << "$$x^2 + y^2\n= z^2$$" << QStringList{"d:x^2 + y^2\n= z^2"};
        QTest::newRow("dollar block ending on a later line")
            << "$$\nx\n= 1$$\nafter" << QStringList{"d:x\n= 1"};
        QTest::newRow("two bracket formulas on a line")
            << "\\[a\\] and \\[b\\]" << QStringList{"d:a", "d:b"};
        // Blocks inside containers.
        QTest::newRow("dollar block in a quote") << "> $$\n> x^2\n> $$" << QStringList{"d:x^2"};
        QTest::newRow("bracket block in a quote")
            << "> Формула:\n> \\[\n> a_n\n> \\]\n> конец" << QStringList{"d:a_n"};
        QTest::newRow("dollar block on a list marker") << "- $$\n  y\n  $$" << QStringList{"d:y"};
        QTest::newRow("bracket block in a list item")
            << "1. Шаг:\n   \\[\n   z\n   \\]" << QStringList{"d:z"};
    }
    void findsFormulasByTheDelimiterRules() {
        QFETCH(QString, text);
        QFETCH(QStringList, formulas);
        QCOMPARE(formulasOf(MarkdownParser::parse(text).document), formulas);
    }

    void keepsTheSourceOfFormulasInsideCode() {
        const AnswerNode tree = MarkdownParser::parse(u"    $x$ indented\n").document;
        QCOMPARE(tree.children.size(), size_t(1));
        QCOMPARE(tree.children.front().kind, AnswerNode::Kind::CodeBlock);
        QCOMPARE(tree.children.front().text, QStringLiteral("$x$ indented\n"));
    }

    void keepsBlocksInsideTheirQuote() {
        const AnswerNode tree =
            MarkdownParser::parse(u"> Формула:\n> $$\n> a_n\n> $$\n> конец").document;
        QCOMPARE(tree.children.size(), size_t(1));
        const AnswerNode& quote = tree.children.front();
        QCOMPARE(quote.kind, AnswerNode::Kind::Quote);
        QCOMPARE(formulasOf(quote), QStringList{"d:a_n"});
        QCOMPARE(quote.children.size(), size_t(3));
        QCOMPARE(quote.children.back().children.front().text, QStringLiteral("конец"));
    }

    void showsRefusedDelimitersAsWritten_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("parentheses") << "a \\(b\\)x c"
                                     << "a \\(b\\)x c";
        QTest::newRow("brackets") << "\\[b\\]x"
                                  << "\\[b\\]x";
        QTest::newRow("other escapes stay Markdown's") << "\\*a\\* \\$5"
                                                       << "*a* $5";
    }
    void showsRefusedDelimitersAsWritten() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const AnswerNode tree = MarkdownParser::parse(text).document;
        QCOMPARE(tree.children.size(), size_t(1));
        QCOMPARE(tree.children.front().children.size(), size_t(1));
        QCOMPARE(tree.children.front().children.front().text, shown);
    }

    // Long lines of openers without closers: each opener's search must not run to the end
    // of the line again (the speed itself is bounded by the fuzz target).
    void findsNoFormulaInALongLineOfOpeners_data() {
        QTest::addColumn<QString>("opener");
        QTest::newRow("prices") << "$5 ";
        QTest::newRow("backslash parentheses") << "\\(a ";
        QTest::newRow("bracket pairs") << "[ a ";
        QTest::newRow("chemistry") << "\\ce{a ";
        QTest::newRow("backtick runs") << "`` ` ";
    }
    void findsNoFormulaInALongLineOfOpeners() {
        QFETCH(QString, opener);
        const QString line = opener.repeated(20000);
        QVERIFY(formulasOf(MarkdownParser::parse(line).document).isEmpty());
    }

    void ignoresForgedPlaceholders() {
        const QString forged = QString(QChar(0xE000)) + QChar(0xE010) + QChar(0xE001);
        QVERIFY(formulasOf(MarkdownParser::parse(forged + " $a$ ").document) == QStringList{"t:a"});
    }
};

QTEST_MAIN(TestFormulaSyntax)
#include "tst_formulasyntax.moc"
