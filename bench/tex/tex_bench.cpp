// SPDX-License-Identifier: MIT
// tex_bench CORPUS [--metrics]: layouts per second and median microseconds per formula
// over the corpus, or (--metrics) each formula's width and height in ems. Prints JSON.
#include "tex/Formula.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Each usable corpus line becomes one of these records, and both modes walk the same list in file
// order. One mode lays each formula out once and reports its size, the other lays it out
// repeatedly under a timer; either prints a single JSON object.
struct Entry {
    QString name;
    tex::Style style;
    QString formula;
};

// Expects three tab-separated fields: name, style, formula. Blank lines, lines starting with # and
// lines with any other field count are dropped silently, so a formula may not contain a tab. A
// file that cannot be opened gives an empty list, which main reports as an empty corpus.
std::vector<Entry> readCorpus(const QString& path) {
    std::vector<Entry> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (line.startsWith(QLatin1Char('#')) || parts.size() != 3)
            continue;
        out.push_back(
            {parts[0],
             parts[1] == QLatin1String("display") ? tex::Style::Display : tex::Style::Text,
             parts[2]});
    }
    return out;
}

// A rejected formula still gets an entry, with its error message, and does not change the exit
// code.
int metrics(const std::vector<Entry>& corpus) {
    tex::Options options;
    options.pixelSize = 100;
    QJsonObject out;
    for (const Entry& e : corpus) {
        const tex::Formula f = tex::layout(e.formula, e.style, options);
        QJsonObject o;
        o[QStringLiteral("ok")] = f.isValid();
        if (f.isValid()) {
            // Dividing by the font size turns pixels into ems: 200 pixels at size 100 is 2.
            o[QStringLiteral("width")] = f.width() / options.pixelSize;
            o[QStringLiteral("height")] = (f.ascent() + f.descent()) / options.pixelSize;
        } else {
            o[QStringLiteral("error")] = f.errorMessage();
        }
        // Keyed by name, so a repeated name keeps only its last entry.
        out[e.name] = o;
    }
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}

int speed(const std::vector<Entry>& corpus) {
    tex::Options options;
    constexpr int kRepeats = 300;
    int accepted = 0;
    // Also counts the accepted formulas, once each, outside the timed loops.
    for (const Entry& e : corpus) // warm up: font loading, tables
        accepted += tex::layout(e.formula, e.style, options).isValid() ? 1 : 0;
    std::vector<double> perFormulaUs;
    QElapsedTimer total;
    total.start();
    for (const Entry& e : corpus) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kRepeats; ++i) {
            const tex::Formula f = tex::layout(e.formula, e.style, options);
            if (!f.isValid() && i < 0)
                std::puts("");
        }
        // The mean over the repeats: 3,000,000 ns is 3000 us, or 10 us per layout. Rejected
        // formulas are timed too.
        perFormulaUs.push_back(double(t.nsecsElapsed()) / 1000.0 / kRepeats);
    }
    const double seconds = double(total.nsecsElapsed()) / 1e9;
    std::vector<double> sorted = perFormulaUs;
    std::sort(sorted.begin(), sorted.end());
    // With an even count this takes the upper middle value: index 2 of 4.
    const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    QJsonObject out;
    out[QStringLiteral("formulas")] = int(corpus.size());
    out[QStringLiteral("accepted")] = accepted;
    out[QStringLiteral("layouts_per_second")] = double(corpus.size() * kRepeats) / seconds;
    out[QStringLiteral("median_us")] = median;
    // The slowest formula's mean, not the slowest single layout.
    out[QStringLiteral("max_us")] = sorted.empty() ? 0 : sorted.back();
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: tex_bench CORPUS [--metrics]\n");
        return 2;
    }
    const std::vector<Entry> corpus = readCorpus(args[1]);
    // Stops here so that neither mode runs without a formula.
    if (corpus.empty()) {
        std::fprintf(stderr, "empty corpus %s\n", qPrintable(args[1]));
        return 2;
    }
    return args.contains(QStringLiteral("--metrics")) ? metrics(corpus) : speed(corpus);
}
