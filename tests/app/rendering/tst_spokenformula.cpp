// SPDX-License-Identifier: MIT
#include "rendering/speech/AnswerReadingText.h"
#include "rendering/speech/SpokenFormula.h"

#include <QFile>
#include <QTest>

using namespace kavex::rendering;

class TestSpokenFormula : public QObject {
    Q_OBJECT
private slots:
    void formulasAreSpokenInWords_data() {
        QTest::addColumn<QString>("tex");
        QTest::addColumn<QString>("spoken");
        const auto row = [](const char* name, const char* tex, const char* spoken) {
            QTest::newRow(name) << QString::fromUtf8(tex) << QString::fromUtf8(spoken);
        };
        row("squares", "x^2+y^2", "x в квадрате плюс y в квадрате");
        row("cube", "a^3", "a в кубе");
        row("power", "2^n", "2 в степени n");
        row("long power ends", "e^{i\\pi}+1", "e в степени i пи, конец степени плюс 1");
        row("negative power", "10^{-3}", "10 в степени минус 3, конец степени");
        row("number of digits", "x^{12}", "x в степени 12");
        row("subscript", "x_1 + x_{2}", "x с индексом 1 плюс x с индексом 2");
        row("primes", "f'(x)", "f штрих открыть скобку x закрыть скобку");
        row("simple fraction", "\\frac{a}{b}", "a делить на b");
        row("compound fraction", "\\frac{x+1}{2}",
            "дробь, в числителе x плюс 1, в знаменателе 2, конец дроби");
        row("binomial", "\\binom{n}{k}", "биномиальный коэффициент из n по k");
        row("square root", "\\sqrt{x}", "квадратный корень из x");
        row("compound root", "\\sqrt{a^2+b^2}",
            "квадратный корень из a в квадрате плюс b в квадрате, конец корня");
        row("cube root", "\\sqrt[3]{8}", "кубический корень из 8");
        row("other root", "\\sqrt[n]{x}", "корень степени n из x");
        row("sum", "\\sum_{i=1}^{n} i", "сумма от i равно 1 до n i");
        row("integral", "\\int_0^1 f(x)\\,dx",
            "интеграл от 0 до 1 f открыть скобку x закрыть скобку d x");
        row("limit", "\\lim_{x \\to 0} \\frac{\\sin x}{x} = 1",
            "предел при x стремится к 0 дробь, в числителе синус x, в знаменателе x, "
            "конец дроби равно 1");
        row("logarithm base", "\\log_2 8 = 3", "логарифм по основанию 2 8 равно 3");
        row("greek", "\\alpha + \\beta \\geq \\Gamma",
            "альфа плюс бета больше или равно большая гамма");
        row("relations", "a \\neq b, c \\le d", "a не равно b, c меньше или равно d");
        row("sets", "x \\in \\mathbb{R}", "x принадлежит R");
        row("decimal and product", "3.14 \\cdot r^2", "3.14 умножить на r в квадрате");
        row("absolute value", "\\left| x \\right|", "модуль x");
        row("brackets", "\\left( a+b \\right)^2",
            "открыть скобку a плюс b закрыть скобку в квадрате");
        row("plain bars", "|x| + \\|v\\|", "модуль x плюс норма v");
        row("conditional", "P(A \\mid B)", "P открыть скобку A при условии B закрыть скобку");
        row("sum over an index", "\\sum_i x_i", "сумма по i x с индексом i");
        row("upright words", "\\operatorname{rank} A + 9.8\\,\\mathrm{m}/\\mathrm{s}^2",
            "rank A плюс 9.8 m разделить на s в квадрате");
        row("script letters", "\\mathcal{L} = \\mathfrak{g}", "L равно g");
        row("vector", "\\vec{v}", "вектор v");
        row("hat", "\\hat{p}", "p с крышкой");
        row("text", "\\text{если } x > 0", "если x больше 0");
        row("factorial", "n!", "n факториал");
        row("infinity", "\\infty", "бесконечность");
        row("matrix", "\\begin{pmatrix}1&2\\\\3&4\\end{pmatrix}",
            "матрица 2 на 2: строка 1: 1, 2; строка 2: 3, 4; конец матрицы");
        row("determinant", "\\begin{vmatrix}a&b\\\\c&d\\end{vmatrix}",
            "определитель матрицы 2 на 2: строка 1: a, b; строка 2: c, d; конец матрицы");
        row("cases", "|x|=\\begin{cases}x & x \\ge 0\\\\-x & \\text{иначе}\\end{cases}",
            "модуль x равно случаи: x, x больше или равно 0; минус x, иначе; конец случаев");
        row("aligned lines", "\\begin{aligned}x &= 1\\\\y &= 2\\\\\\end{aligned}",
            "x равно 1; y равно 2");
        row("colour is no word", "\\color{red}{x}=1", "x равно 1");
    }
    void formulasAreSpokenInWords() {
        QFETCH(QString, tex);
        QFETCH(QString, spoken);
        QCOMPARE(spokenFormula(tex).value_or(QStringLiteral("<none>")), spoken);
        QCOMPARE(readableFormula(tex), spoken);
    }

    void formulasWithoutASpokenFormReadAsTheirSource_data() {
        QTest::addColumn<QString>("tex");
        QTest::newRow("boxed") << QStringLiteral("\\boxed{x = 1}");
        QTest::newRow("arrow with text") << QStringLiteral("A \\xrightarrow{f} B");
        QTest::newRow("parse error") << QStringLiteral("\\frac{1}{");
        QTest::newRow("unknown command") << QStringLiteral("\\nosuchcommand{x}");
        QTest::newRow("middle bar") << QStringLiteral("\\left\\{ x \\middle| x>0 \\right\\}");
        QTest::newRow("blank") << QStringLiteral("   ");
    }
    void formulasWithoutASpokenFormReadAsTheirSource() {
        QFETCH(QString, tex);
        QVERIFY(!spokenFormula(tex));
        QCOMPARE(readableFormula(tex), tex.trimmed());
    }

    void deepAndLongFormulasStayBounded() {
        // Nesting past the parser's depth bound and a source past its length bound are
        // refused, not walked.
        const QString deep = QString(200, u'{') + u'x' + QString(200, u'}');
        QVERIFY(!spokenFormula(deep));
        const QString longSource = QStringLiteral("x+").repeated(20000) + u'x';
        QVERIFY(!spokenFormula(longSource));
        QCOMPARE(readableFormula(longSource), longSource);
    }

    void spokenFormsHoldWordsNotMathCharacters() {
        // Over the whole formula corpus: what is spoken has no TeX in it and no letters of
        // the math alphabets (which readers spell out as "mathematical italic small x").
        QFile corpus(qEnvironmentVariable("KAVEX_TEX_CORPUS"));
        QVERIFY2(corpus.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(corpus.fileName()));
        int spoken = 0;
        const QStringList lines = QString::fromUtf8(corpus.readAll()).split(u'\n');
        for (const QString& line : lines) {
            const QStringList fields = line.split(u'\t');
            if (line.startsWith(u'#') || fields.size() < 3) {
                continue;
            }
            const QString tex = fields.mid(2).join(u'\t');
            const std::optional<QString> words = spokenFormula(tex);
            if (!words) {
                QCOMPARE(readableFormula(tex), tex.trimmed());
                continue;
            }
            ++spoken;
            QVERIFY2(!words->contains(u'\\'),
                     qPrintable(QString(fields[0] + QStringLiteral(": ") + *words)));
            for (const char32_t c : words->toUcs4()) {
                QVERIFY2(c < 0x1D400 || c > 0x1D7FF,
                         qPrintable(QString(fields[0] + QStringLiteral(": ") + *words)));
            }
        }
        QVERIFY(spoken > 0);
    }

    void answersReadAsPlainTextWithFormulasAndNamedCode_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("reading");
        QTest::newRow("paragraph with formula")
            << QStringLiteral("Площадь равна $\\pi r^2$, **всегда**.")
            << QStringLiteral("Площадь равна пи r в квадрате, всегда.");
        QTest::newRow("display formula") << QStringLiteral("Решим:\n\n$$\nx^2 = 4\n$$\n\nИтак.")
                                         << QStringLiteral("Решим:\nx в квадрате равно 4\nИтак.");
        QTest::newRow("code with language")
            << QStringLiteral("Пример:\n\n```py\nprint(1)\nprint(2)\n```\n")
            << QStringLiteral("Пример:\nКод на Python: print(1)\nprint(2)");
        QTest::newRow("code without language")
            << QStringLiteral("```\nls -l\n```") << QStringLiteral("Код: ls -l");
        QTest::newRow("code of unknown language keeps its name")
            << QStringLiteral("```zig\nconst x = 1;\n```")
            << QStringLiteral("Код на zig: const x = 1;");
        QTest::newRow("formula in a code span stays code")
            << QStringLiteral("Пишите `$x^2$` как есть.")
            << QStringLiteral("Пишите $x^2$ как есть.");
        QTest::newRow("formula in fenced code stays code")
            << QStringLiteral("```tex\n$y^2$\n```") << QStringLiteral("Код на tex: $y^2$");
        QTest::newRow("lists and headings")
            << QStringLiteral("# Шаги\n\n1. Первый\n2. Второй\n\n- пункт")
            << QStringLiteral("Шаги\n1. Первый\n2. Второй\n• пункт");
        QTest::newRow("link reads its text")
            << QStringLiteral("Смотрите [документацию](https://example.com).")
            << QStringLiteral("Смотрите документацию.");
        QTest::newRow("table") << QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |")
                               << QStringLiteral("Таблица:\na; b\n1; 2");
    }
    void answersReadAsPlainTextWithFormulasAndNamedCode() {
        QFETCH(QString, markdown);
        QFETCH(QString, reading);
        QCOMPARE(answerReadingText(markdown), reading);
    }
};

QTEST_GUILESS_MAIN(TestSpokenFormula)
#include "tst_spokenformula.moc"
