// SPDX-License-Identifier: MIT
// Golden block trees of the answers in answers/*.md (KAVEX_REGENERATE_GOLDEN=1 rewrites
// them), and the streaming path: every prefix rendered piece by piece equals a full render.
#include "rendering/AnswerDocument.h"
#include "rendering/markdown/MarkdownParser.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace kavex::rendering;

namespace {

QString answersDir() {
    return qEnvironmentVariable("KAVEX_ANSWERS_DIR");
}

QString read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestAnswerTree : public QObject {
    Q_OBJECT
private slots:
    void dumpsMatchTheGoldenTrees_data() {
        QTest::addColumn<QString>("name");
        const QStringList answers =
            QDir(answersDir()).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
        QVERIFY(!answers.isEmpty());
        for (const QString& answer : answers)
            QTest::newRow(qPrintable(answer)) << answer.chopped(3);
    }
    void dumpsMatchTheGoldenTrees() {
        QFETCH(QString, name);
        const QString dump =
            dumpNode(MarkdownParser::parse(read(answersDir() + "/" + name + ".md")).document);
        const QString golden = answersDir() + "/" + name + ".tree";
        if (qEnvironmentVariableIsSet("KAVEX_REGENERATE_GOLDEN")) {
            QFile out(golden);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(dump.toUtf8());
            return;
        }
        QCOMPARE(dump, read(golden));
    }

    void streamedPrefixesEqualFullRenders_data() { dumpsMatchTheGoldenTrees_data(); }
    void streamedPrefixesEqualFullRenders() {
        QFETCH(QString, name);
        const QString text = read(answersDir() + "/" + name + ".md");
        AnswerDocument streamed;
        // Uneven fragments, as a stream delivers them.
        qsizetype end = 0;
        int step = 1;
        while (end < text.size()) {
            end = std::min(text.size(), end + step);
            step = step % 7 + 1;
            streamed.setText(text.left(end));
            const QString full = dumpNode(MarkdownParser::parse(text.left(end)).document);
            QCOMPARE(streamed.dump(), full);
        }
    }

    void streamingReparsesOnlyTheLastBlocks() {
        AnswerDocument document;
        QString text;
        for (int i = 0; i < 50; ++i) {
            text += QStringLiteral("Paragraph %1 with $x_%1$.\n\n").arg(i);
            document.setText(text);
        }
        QVERIFY(document.reparsedBlocks() <= 3);
        QCOMPARE(document.tree().children.size(), size_t(50));
    }

    void referenceDefinitionsAppliedAbove() {
        AnswerDocument document;
        document.setText(QStringLiteral("See [docs].\n\nMore text.\n\n"));
        document.setText(
            QStringLiteral("See [docs].\n\nMore text.\n\n[docs]: https://a.example\n"));
        QVERIFY(document.dump().contains(QStringLiteral("link \"https://a.example\"")));
    }
};

QTEST_MAIN(TestAnswerTree)
#include "tst_answertree.moc"
