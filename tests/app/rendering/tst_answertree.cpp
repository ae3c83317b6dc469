// SPDX-License-Identifier: MIT
// Golden block trees of the answers in answers/*.md (KAVEX_REGENERATE_GOLDEN=1 rewrites
// them), and the streaming path: every prefix rendered piece by piece equals a full render.
#include "presentation/theme/AnswerStyles.h"
#include "rendering/AnswerDocument.h"
#include "rendering/markdown/MarkdownParser.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace kavex::rendering;

namespace {

// The folder comes from the environment, so the test runs only where KAVEX_ANSWERS_DIR is set. For
// an unset variable this returns an empty string.
QString answersDir() {
    return qEnvironmentVariable("KAVEX_ANSWERS_DIR");
}

// A file that cannot be opened reads as an empty string, so a golden file that does not exist yet
// shows up as a difference from the dump.
QString read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Two ways to the same tree are compared throughout: MarkdownParser on the whole text, and an
// AnswerDocument that gets longer and longer prefixes through setText and keeps what it can. The
// parser's result is the measure, in the first test against files and in the later ones against
// the streamed document.
class TestAnswerTree : public QObject {
    Q_OBJECT
private slots:
    void dumpsMatchTheGoldenTrees_data() {
        QTest::addColumn<QString>("name");
        const QStringList answers =
            QDir(answersDir()).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
        // An empty folder is an error here, as a wrong path would otherwise leave no rows to run.
        QVERIFY(!answers.isEmpty());
        // The row is tagged with the full file name, while the value loses its ".md", so that the
        // test can add either ".md" or ".tree".
        for (const QString& answer : answers)
            QTest::newRow(qPrintable(answer)) << answer.chopped(3);
    }
    void dumpsMatchTheGoldenTrees() {
        QFETCH(QString, name);
        const QString dump =
            dumpNode(MarkdownParser::parse(read(answersDir() + "/" + name + ".md")).document);
        const QString golden = answersDir() + "/" + name + ".tree";
        // Being set is enough, whatever the value, even 0. Such a run writes the files and returns
        // before the comparison, so it passes without checking the trees.
        if (qEnvironmentVariableIsSet("KAVEX_REGENERATE_GOLDEN")) {
            QFile out(golden);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(dump.toUtf8());
            return;
        }
        QCOMPARE(dump, read(golden));
    }

    // The rows are the same files, so a new answer is covered by both tests.
    void streamedPrefixesEqualFullRenders_data() { dumpsMatchTheGoldenTrees_data(); }
    void streamedPrefixesEqualFullRenders() {
        QFETCH(QString, name);
        const QString text = read(answersDir() + "/" + name + ".md");
        AnswerDocument streamed(kavex::AnswerStyles::light());
        // Uneven fragments, as a stream delivers them.
        qsizetype end = 0;
        int step = 1;
        while (end < text.size()) {
            // The steps go 1, 2, ... 7 and then 1 again, so the prefixes end at 1, 3, 6, 10, 15,
            // 21, 28, 29. The last step is cut to the text's length, which makes the final
            // comparison one of the whole answer.
            end = std::min(text.size(), end + step);
            step = step % 7 + 1;
            // setText takes the whole text so far, not the new fragment; the document itself finds
            // what it can keep.
            streamed.setText(text.left(end));
            const QString full = dumpNode(MarkdownParser::parse(text.left(end)).document);
            QCOMPARE(streamed.dump(), full);
        }
    }

    // Answers as models write them (quotes, lists, \\[ blocks, chemistry): every prefix,
    // a character at a time, lays out as a fresh render of that prefix does.
    void everyPrefixOfAModelAnswerRendersAsAFullRender_data() {
        QTest::addColumn<QString>("name");
        for (const QString& answer :
             QDir(answersDir()).entryList({QStringLiteral("model_*.md")}, QDir::Files))
            QTest::newRow(qPrintable(answer)) << answer.chopped(3);
    }
    void everyPrefixOfAModelAnswerRendersAsAFullRender() {
        QFETCH(QString, name);
        const QString text = read(answersDir() + "/" + name + ".md");
        AnswerDocument streamed(kavex::AnswerStyles::light());
        // The step is one UTF-16 unit, so a prefix may even end between the two halves of a
        // surrogate pair.
        for (qsizetype end = 1; end <= text.size(); ++end) {
            const QString prefix = text.left(end);
            streamed.setText(prefix);
            // Laying out after every prefix matters: blocks kept from the step before then bring
            // their old layout along, which must still agree with a fresh one in height and copied
            // text.
            streamed.layout(360);
            AnswerDocument full(kavex::AnswerStyles::light());
            full.setText(prefix);
            full.layout(360);
            QCOMPARE(streamed.dump(), full.dump());
            QCOMPARE(streamed.height(), full.height());
            QCOMPARE(streamed.selectedText(streamed.selectAll()),
                     full.selectedText(full.selectAll()));
        }
    }

    void streamingReparsesOnlyTheLastBlocks() {
        AnswerDocument document(kavex::AnswerStyles::light());
        QString text;
        for (int i = 0; i < 50; ++i) {
            // arg replaces both places marked %1, so paragraph 7 holds the formula x_7 and no two
            // paragraphs are alike.
            text += QStringLiteral("Paragraph %1 with $x_%1$.\n\n").arg(i);
            document.setText(text);
        }
        // The bound does not grow with the text: after the last call it is still 3, with 50
        // paragraphs in the document.
        QVERIFY(document.reparsedBlocks() <= 3);
        // Keeping the earlier blocks must neither lose nor repeat one of them.
        QCOMPARE(document.tree().children.size(), size_t(50));
    }

    // Definitions change blocks far above them: every prefix, streamed a character at a
    // time, must still equal a full render.
    void lateDefinitionsChangeTheBlocksAbove_data() {
        QTest::addColumn<QString>("text");
        // Five paragraphs lie between the reference and its definition, more than the last few
        // blocks that a plain addition parses again.
        const QString middle = QStringLiteral("Middle paragraph.\n\n").repeated(5);
        QTest::newRow("link reference") << "See [docs] and [more][docs].\n\n" + middle +
                                               "[docs]: https://a.example \"Title\"\n\nTail.";
        QTest::newRow("footnote") << "Claim[^src].\n\n" + middle +
                                         "[^src]: Where it is from.\n\nTail.";
        // A definition nested in a quote or a list counts for the whole document, so it also
        // reaches the paragraph at the top.
        QTest::newRow("in a quote") << "See [docs].\n\n" + middle + "> [docs]: https://a.example\n";
        QTest::newRow("in a list item")
            << "See [docs].\n\n" + middle + "- item\n- [docs]: https://a.example\n";
    }
    void lateDefinitionsChangeTheBlocksAbove() {
        QFETCH(QString, text);
        AnswerDocument streamed(kavex::AnswerStyles::light());
        for (qsizetype end = 1; end <= text.size(); ++end) {
            streamed.setText(text.left(end));
            // The address grows by a character at a time too, so the link far above has to follow
            // its target and not just appear once.
            QCOMPARE(streamed.dump(), dumpNode(MarkdownParser::parse(text.left(end)).document));
        }
    }

    // The formula limit holds for the whole answer, not for each piece parsed again.
    void formulaLimitCountsTheFormulasAbove() {
        // One hundred formulas a paragraph and 45 paragraphs make 4500 in all, added 100 at a
        // time.
        const QString paragraph = QStringLiteral("$x$ ").repeated(100) + "\n\n";
        AnswerDocument streamed(kavex::AnswerStyles::light());
        QString text;
        for (int i = 0; i < 45; ++i) {
            text += paragraph;
            streamed.setText(text);
        }
        const QString full = dumpNode(MarkdownParser::parse(text).document);
        // This shows that the limit is really reached: in the full parse some formulas have stayed
        // plain text. Without it the comparison below could pass with no limit at work.
        QVERIFY(full.contains(QStringLiteral("text \"$x$")));
        QCOMPARE(streamed.dump(), full);
    }

    void referenceDefinitionsAppliedAbove() {
        AnswerDocument document(kavex::AnswerStyles::light());
        document.setText(QStringLiteral("See [docs].\n\nMore text.\n\n"));
        // The second text only adds a definition, yet the first paragraph, already parsed without
        // it, has to become a link.
        document.setText(
            QStringLiteral("See [docs].\n\nMore text.\n\n[docs]: https://a.example\n"));
        QVERIFY(document.dump().contains(QStringLiteral("link \"https://a.example\"")));
    }
};

QTEST_MAIN(TestAnswerTree)
#include "tst_answertree.moc"
