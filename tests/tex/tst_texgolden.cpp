// SPDX-License-Identifier: MIT
// Every corpus formula lays out to its checked-in box tree. Run with
// KAVEX_TEX_UPDATE_GOLDEN=1 to rewrite the dumps after a deliberate layout change
// (then review them, and PNGs from tex-render, before committing).
#include "tex/Formula.h"

#include <QFile>
#include <QTest>

namespace {

// Turns a tab-separated corpus into test rows, lays out each formula and compares its dump with a
// stored file. The entry name ties the steps together: it becomes the row's data tag, and the tag
// gives the path of the golden file. In update mode the same path is written instead of read.
struct CorpusEntry {
    QString name;
    tex::Style style;
    QString formula;
};

// A file that cannot be opened gives an empty list, which corpusIsReadable catches; the golden
// test alone would just have no rows to check. Lines without exactly three fields are skipped, so
// a formula must not contain a tab.
QList<CorpusEntry> readCorpus() {
    QList<CorpusEntry> entries;
    QFile file(QStringLiteral(KAVEX_TEX_CORPUS));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() != 3)
            continue;
        entries.append(
            {parts[0],
             parts[1] == QLatin1String("display") ? tex::Style::Display : tex::Style::Text,
             parts[2]});
    }
    return entries;
}

QString goldenPath(const QString& name) {
    return QStringLiteral(KAVEX_TEX_GOLDEN_DIR "/") + name + QStringLiteral(".dump");
}

} // namespace

class TexGoldenTest : public QObject {
    Q_OBJECT

private slots:
    void corpusIsReadable() { QVERIFY(readCorpus().size() > 10); }

    void eachFormulaMatchesItsGoldenDump_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("formula");
        for (const CorpusEntry& e : readCorpus())
            QTest::newRow(qPrintable(e.name)) << static_cast<int>(e.style) << e.formula;
    }

    void eachFormulaMatchesItsGoldenDump() {
        QFETCH(int, style);
        QFETCH(QString, formula);
        tex::Options options;
        // Fixed here so that the dumps do not depend on the default size.
        options.pixelSize = 20;
        const tex::Formula f = tex::layout(formula, static_cast<tex::Style>(style), options);
        QVERIFY2(f.isValid(), qPrintable(f.errorMessage()));
        const QString dump = QStringLiteral("%1\n").arg(formula) + f.dump();
        const QString path = goldenPath(QString::fromLatin1(QTest::currentDataTag()));
        if (qEnvironmentVariableIntValue("KAVEX_TEX_UPDATE_GOLDEN") == 1) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(dump.toUtf8());
            return;
        }
        QFile in(path);
        QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(path + QStringLiteral(" is missing")));
        const QString expected = QString::fromUtf8(in.readAll());
        if (dump != expected) {
            const QStringList got = dump.split(QLatin1Char('\n'));
            const QStringList want = expected.split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < std::max(got.size(), want.size()); ++i) {
                // value() yields an empty string past the end, so the shorter dump can be compared
                // up to the longer one's length.
                const QString g = got.value(i);
                const QString w = want.value(i);
                if (g != w)
                    QFAIL(qPrintable(
                        QStringLiteral("line %1:\n  got:  %2\n  want: %3").arg(i + 1).arg(g, w)));
            }
        }
    }
};

QTEST_MAIN(TexGoldenTest)
#include "tst_texgolden.moc"
