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
        QTest::newRow("dollars followed by a letter") << "Let $x+1$a" << none;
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

    void ignoresForgedPlaceholders() {
        const QString forged = QString(QChar(0xE000)) + QChar(0xE010) + QChar(0xE001);
        QVERIFY(formulasOf(MarkdownParser::parse(forged + " $a$ ").document) == QStringList{"t:a"});
    }
};

QTEST_MAIN(TestFormulaSyntax)
#include "tst_formulasyntax.moc"
