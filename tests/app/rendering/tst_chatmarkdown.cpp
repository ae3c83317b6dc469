// SPDX-License-Identifier: MIT
// Answers and chats written out as Markdown for other tools. The exported chat is kept as
// a golden file in exports/ (KAVEX_REGENERATE_GOLDEN=1 rewrites it).
#include "rendering/markdown/AnswerMarkdown.h"
#include "rendering/markdown/ChatMarkdownExport.h"

#include <QFile>
#include <QTest>

using namespace kavex;
using namespace kavex::rendering;

namespace {

// The golden file's folder comes from KAVEX_EXPORTS_DIR; unset, it gives an empty string.
QString exportsDir() {
    return qEnvironmentVariable("KAVEX_EXPORTS_DIR");
}

QString read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The fourth member of the response stays empty for all pairs, and a picture is given only where a
// test needs one.
MessageResponse pair(qint64 id, const QString& question, const QString& answer,
                     std::optional<QString> imageUrl = std::nullopt) {
    return {id, question, answer, std::nullopt, std::move(imageUrl)};
}

} // namespace

// Three functions that turn text into text are tested, each by comparing strings exactly: the
// rewriting of one answer's formulas, the export of a whole chat, and the making of a file name
// from a title. No state passes between the tests; only the export reads or writes a file.
class TestChatMarkdown : public QObject {
    Q_OBJECT
private slots:
    void formulasComeOutInDollarsAndCodeAsWritten_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("markdown");
        QTest::newRow("inline parentheses")
            << u"Пусть \\(x^2\\) больше нуля."_qs << u"Пусть $x^2$ больше нуля."_qs;
        QTest::newRow("inline blanks trimmed")
            << u"где \\( n \\)-й член"_qs << u"где $n$-й член"_qs;
        QTest::newRow("dollars kept")
            << u"Сумма $a+b$ и $$c$$ тут"_qs << u"Сумма $a+b$ и $$c$$ тут"_qs;
        QTest::newRow("inline brackets are display")
            << u"так \\[x=1\\] и дальше"_qs << u"так $$x=1$$ и дальше"_qs;
        // Plain parentheses with blanks just inside them count as formula marks here, and the
        // blanks go: "( x+1 )" becomes "$x+1$".
        QTest::newRow("spaced parentheses") << u"Ответ: ( x+1 )."_qs << u"Ответ: $x+1$."_qs;
        QTest::newRow("chemistry") << u"Вода \\ce{H2O}."_qs << u"Вода $\\ce{H2O}$."_qs;
        // A dollar sign before a number does not open a formula, even with a second one later in
        // the line.
        QTest::newRow("prices stay text") << u"Стоит $5 и $10"_qs << u"Стоит $5 и $10"_qs;
        QTest::newRow("escaped dollar stays") << u"Цена \\$5"_qs << u"Цена \\$5"_qs;
        // A display block gets a blank line on either side when the text touches it. The next rows
        // hold the limits of that: no blank line at the start or end of the answer, and no second
        // one where one is already there.
        QTest::newRow("bracket block") << u"Формула:\n\\[\na^2+b^2=c^2\n\\]\nКонец."_qs
                                       << u"Формула:\n\n$$\na^2+b^2=c^2\n$$\n\nКонец."_qs;
        QTest::newRow("one-line bracket block")
            << u"\\[x = \\frac{1}{2}\\]"_qs << u"$$\nx = \\frac{1}{2}\n$$"_qs;
        QTest::newRow("dollar block between blank lines keeps one blank each side")
            << u"До\n\n$$\nx\n$$\n\nПосле"_qs << u"До\n\n$$\nx\n$$\n\nПосле"_qs;
        QTest::newRow("two blocks in a row stay apart")
            << u"\\[a\\]\n\\[b\\]"_qs << u"$$\na\n$$\n\n$$\nb\n$$"_qs;
        QTest::newRow("blank lines inside a block are dropped")
            << u"$$\na\n\nb\n$$"_qs << u"$$\na\nb\n$$"_qs;
        // The "> " goes on each line of the rewritten block, dollar lines included; without it the
        // formula would drop out of the quote.
        QTest::newRow("block in a quote") << u"> \\[\n> x\n> \\]"_qs << u"> $$\n> x\n> $$"_qs;
        // The three blanks of indent are kept for the same reason: they hold the block inside the
        // list item. The blank line put before it does not end the item.
        QTest::newRow("block in a list item")
            << u"1. Шаг:\n   \\[\n   y\n   \\]"_qs << u"1. Шаг:\n\n   $$\n   y\n   $$"_qs;
        QTest::newRow("code span untouched") << u"`\\(x\\)` и \\(y\\)"_qs << u"`\\(x\\)` и $y$"_qs;
        QTest::newRow("fenced code untouched") << u"```latex\n\\(x\\) and \\[y\\]\n$z$\n```"_qs
                                               << u"```latex\n\\(x\\) and \\[y\\]\n$z$\n```"_qs;
        // A block cut off before its closing mark is given one, so that text put after the answer
        // is not read as formula.
        QTest::newRow("unclosed block runs to the end") << u"\\[\nx+1"_qs << u"$$\nx+1\n$$"_qs;
        // "\r\n" becomes "\n", while the newline at the end is neither dropped nor doubled.
        QTest::newRow("line breaks and final newline kept")
            << u"a \\(b\\)\r\nc\n"_qs << u"a $b$\nc\n"_qs;
        QTest::newRow("no formula, text as written")
            << u"# Заголовок\n\n- пункт *курсив*\n\n| a | b |\n|---|---|"_qs
            << u"# Заголовок\n\n- пункт *курсив*\n\n| a | b |\n|---|---|"_qs;
    }
    void formulasComeOutInDollarsAndCodeAsWritten() {
        QFETCH(QString, answer);
        QFETCH(QString, markdown);
        QCOMPARE(AnswerMarkdown::normalise(answer), markdown);
    }

    // A chat with a formula, a code block, a picture, a picture that was not saved and an
    // answer stopped inside its code block, which must not swallow the question after it.
    void anExportedChatMatchesItsGoldenFile() {
        const QList<MessageResponse> pairs{
            pair(1, u"Реши уравнение x^2 = 4\nи объясни"_qs,
                 u"Корни: \\(x = \\pm 2\\), потому что\n\\[\nx^2 - 4 = (x-2)(x+2)\n\\]"_qs),
            pair(2, u"Что на картинке?"_qs, u"На картинке **кот**."_qs,
                 u"http://127.0.0.1:9/images/a"_qs),
            pair(3, u"Напиши функцию"_qs,
                 u"Вот:\n\n```python\ndef price():\n    return \"$5\" + \"\\(x\\)\"\n```\n"_qs),
            pair(4, u""_qs, u"Подпись к снимку."_qs, u"http://127.0.0.1:9/images/b"_qs),
            pair(5, u"Ещё код"_qs, u"```cpp\nint main() {"_qs),
            pair(6, u"> не цитата\n\nвторой абзац"_qs, u""_qs),
        };
        // The last list belongs to the pairs by position. The second holds the name of a saved
        // picture, the fourth the original address because it was not saved. It has four entries
        // for six pairs, so the last two pairs have none.
        const QString document = ChatMarkdownExport::format(
            u"Уравнения и код"_qs, pairs,
            {QString(), u"Уравнения и код-1.png"_qs, QString(), u"http://127.0.0.1:9/images/b"_qs});
        const QString golden = exportsDir() + u"/chat.md"_qs;
        // With the variable set, the file is rewritten and the test returns without comparing.
        if (qEnvironmentVariableIsSet("KAVEX_REGENERATE_GOLDEN")) {
            QFile out(golden);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(document.toUtf8());
            return;
        }
        QCOMPARE(document, read(golden));
    }

    void anEmptyTitleStillGivesAHeading() {
        // A title of blanks and a line break counts as empty and gets the default heading, and a
        // chat without pairs adds nothing after it.
        QCOMPARE(ChatMarkdownExport::format(u"  \n"_qs, {}), u"# Чат\n"_qs);
    }

    void fileNamesAreSafeOnEveryDesktop_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << u"План отпуска"_qs << u"План отпуска"_qs;
        // Each reserved character turns into one underscore, so the nine here give nine and the
        // letters keep their places.
        QTest::newRow("separators and reserved")
            << u"a/b\\c:d*e?f\"g<h>i|j"_qs << u"a_b_c_d_e_f_g_h_i_j"_qs;
        // The slashes become underscores and the dots at the start are dropped: "../../etc/passwd"
        // gives "_.._etc_passwd". The dots further in may stay, as no separator is left for them
        // to climb by.
        QTest::newRow("path climbing") << u"../../etc/passwd"_qs << u"_.._etc_passwd"_qs;
        QTest::newRow("hidden") << u".bashrc"_qs << u"bashrc"_qs;
        QTest::newRow("trailing dots and blanks") << u"  Итог... "_qs << u"Итог"_qs;
        // A line break becomes a blank, but a tab becomes an underscore.
        QTest::newRow("line breaks and tabs") << u"раз\nдва\tтри"_qs << u"раз два_три"_qs;
        // A relative link would lose the rest of the name to a fragment or an escape.
        QTest::newRow("link marks") << u"C# и 100%"_qs << u"C_ и 100_"_qs;
        // A name with nothing left after the cleaning falls back to "chat", which also covers a
        // title made of dots.
        QTest::newRow("empty") << u""_qs << u"chat"_qs;
        QTest::newRow("only dots") << u"..."_qs << u"chat"_qs;
        // The length is held to 80 UTF-16 units.
        QTest::newRow("long") << QString(200, u'я') << QString(80, u'я');
        // The emoji takes units 80 and 81, so a plain cut at 80 would keep its first half. The
        // whole character goes instead, and 79 units remain.
        QTest::newRow("no half of a surrogate pair")
            << QString(79, u'a') + u"😀b"_qs << QString(79, u'a');
    }
    void fileNamesAreSafeOnEveryDesktop() {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(ChatMarkdownExport::fileBaseName(title), name);
    }
};

// The guiless main creates only a core application, which is enough because these tests use
// strings and files but no fonts or painting.
QTEST_GUILESS_MAIN(TestChatMarkdown)
#include "tst_chatmarkdown.moc"
