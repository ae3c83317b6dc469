// SPDX-License-Identifier: MIT
#include "rendering/highlight/CodeHighlighter.h"
#include "rendering/highlight/CodeLanguages.h"
#include "rendering/highlight/HighlightScopes.h"

#include <QTest>

using namespace kavex::rendering;

class TestHighlight : public QObject {
    Q_OBJECT
private slots:
    void mapsCapturesToThemeScopes_data() {
        QTest::addColumn<QString>("capture");
        QTest::addColumn<QString>("scope");
        QTest::newRow("keyword") << "keyword"
                                 << "keyword";
        QTest::newRow("keyword.function") << "keyword.function"
                                          << "keyword";
        QTest::newRow("string.special") << "string.special"
                                        << "string";
        QTest::newRow("symbol") << "string.special.symbol"
                                << "symbol";
        QTest::newRow("function.builtin") << "function.builtin"
                                          << "built_in";
        QTest::newRow("function.method") << "function.method"
                                         << "title";
        QTest::newRow("parameter") << "variable.parameter"
                                   << "params";
        QTest::newRow("plain variable keeps the base") << "variable"
                                                       << "";
        QTest::newRow("operator keeps the base") << "operator"
                                                 << "";
        QTest::newRow("prefix must end at a dot") << "keywords"
                                                  << "";
    }
    void mapsCapturesToThemeScopes() {
        QFETCH(QString, capture);
        QFETCH(QString, scope);
        QCOMPARE(HighlightScopes::scopeOfCapture(capture).toString(), scope);
    }

    void themeColoursFollowTheScopes() {
        QCOMPARE(HighlightScopes::styleOfScope(u"keyword")->colour, QColor(0x8447DC));
        QCOMPARE(HighlightScopes::styleOfScope(u"deletion")->background, QColor(0xBE4678));
        QVERIFY(HighlightScopes::styleOfScope(u"strong")->bold);
        QVERIFY(!HighlightScopes::styleOfScope(u"operator"));
    }

    void everyLanguageHighlightsAKeyword_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("keyword");
        QTest::newRow("bash") << "sh"
                              << "if true; then echo hi; fi"
                              << "if";
        QTest::newRow("c") << "c"
                           << "int main(void) { return 0; }"
                           << "return";
        QTest::newRow("cpp") << "c++"
                             << "class A { public: int x; };"
                             << "class";
        QTest::newRow("c#") << "c#"
                            << "public class A { }"
                            << "class";
        QTest::newRow("css") << "css"
                             << "@media screen { a { color: red; } }"
                             << "@media";
        QTest::newRow("go") << "go"
                            << "package main\nfunc f() {}"
                            << "func";
        QTest::newRow("html") << "html"
                              << "<div class=\"a\">x</div>"
                              << "div";
        QTest::newRow("java") << "java"
                              << "public class A { }"
                              << "class";
        QTest::newRow("javascript") << "js"
                                    << "const x = 1;"
                                    << "const";
        QTest::newRow("jsx") << "jsx"
                             << "const a = <div>x</div>;"
                             << "const";
        QTest::newRow("json") << "json"
                              << "{\"a\": \"b\"}"
                              << "\"b\"";
        QTest::newRow("kotlin") << "kt"
                                << "fun main() { val x = 1 }"
                                << "fun";
        QTest::newRow("lua") << "lua"
                             << "local x = 1"
                             << "local";
        QTest::newRow("php") << "php"
                             << "<?php function f() { return 1; }"
                             << "function";
        QTest::newRow("python") << "py"
                                << "def f():\n    return 1"
                                << "def";
        QTest::newRow("ruby") << "rb"
                              << "def f\n  1\nend"
                              << "def";
        QTest::newRow("rust") << "rs"
                              << "fn main() { let x = 1; }"
                              << "fn";
        QTest::newRow("sql") << "sql"
                             << "SELECT a FROM t"
                             << "SELECT";
        QTest::newRow("swift") << "swift"
                               << "func f() { let x = 1 }"
                               << "func";
        QTest::newRow("toml") << "toml"
                              << "a = \"b\""
                              << "\"b\"";
        QTest::newRow("typescript") << "ts"
                                    << "interface A { x: number }"
                                    << "interface";
        QTest::newRow("tsx") << "tsx"
                             << "const a = <div>x</div>;"
                             << "const";
        QTest::newRow("yaml") << "yml"
                              << "a: \"b\""
                              << "\"b\"";
    }
    void everyLanguageHighlightsAKeyword() {
        QFETCH(QString, language);
        QFETCH(QString, code);
        QFETCH(QString, keyword);
        const auto spans = CodeHighlighter::highlight(language, code);
        const int at = int(code.indexOf(keyword));
        const bool covered = std::any_of(spans.begin(), spans.end(), [&](const HighlightSpan& s) {
            return s.start <= at && s.start + s.length >= at + keyword.size() &&
                   s.style.colour != HighlightScopes::baseColour();
        });
        QVERIFY2(covered, qPrintable(language));
    }

    void unknownLanguageStaysPlain() {
        QVERIFY(!CodeHighlighter::knows(QStringLiteral("brainfuck")));
        QVERIFY(
            CodeHighlighter::highlight(QStringLiteral("brainfuck"), QStringLiteral("+++")).empty());
    }
};

QTEST_MAIN(TestHighlight)
#include "tst_highlight.moc"
