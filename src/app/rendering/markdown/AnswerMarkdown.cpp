// SPDX-License-Identifier: MIT
#include "rendering/markdown/AnswerMarkdown.h"

#include "rendering/markdown/FormulaPrepass.h"

#include <QStringList>

#include <vector>

namespace kavex::rendering {
namespace {

// Where a placeholder starts in a line, the formula it stands for and where it ends.
struct Placeholder {
    qsizetype start = 0;
    qsizetype end = 0;
    // Stays -1 when the opener doesn't begin a complete placeholder.
    int index = -1;
};

// Reads the digits after the opener up to the closer: digits 1 and 2 give index 12. Without a
// digit or the closer, end stays at start, so the caller has to step past the opener itself. The
// index isn't checked against the formulas here.
Placeholder placeholderAt(QStringView line, qsizetype start) {
    Placeholder found{start, start, -1};
    qsizetype i = start + 1;
    int index = 0;
    while (i < line.size() && line[i].unicode() >= FormulaPrepass::kDigitZero &&
           line[i].unicode() <= FormulaPrepass::kDigitZero + 9) {
        index = index * 10 + (line[i].unicode() - FormulaPrepass::kDigitZero);
        ++i;
    }
    if (i > start + 1 && i < line.size() && line[i] == QChar(FormulaPrepass::kClose)) {
        found.index = index;
        found.end = i + 1;
    }
    return found;
}

// The lines that continue a container's content: quote markers stay, list markers become
// blanks, so that a display formula inside a list item or a quote stays inside it.
QString continuationOf(QStringView prefix) {
    // One character out for each one in keeps the columns aligned: "- " becomes two blanks, and ">
    // - " becomes ">" and three blanks.
    QString out;
    out.reserve(prefix.size());
    for (QChar c : prefix)
        out += c == u'>' || c == u'\t' ? c : QChar(u' ');
    return out;
}

QString withoutTrailingBlanks(QString line) {
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line;
}

// Blank TeX gives nothing, since two bare single fences would read as a display fence.
QString inlineFormula(const FoundFormula& formula) {
    const QString tex = formula.tex.trimmed();
    if (tex.isEmpty())
        return {};
    const QString fence = formula.display ? QStringLiteral("$$") : QStringLiteral("$");
    return fence + tex + fence;
}

// Only the opening fence carries the prefix itself, so a list marker appears once: "- " with lines
// a and b gives "- $$", "  a", "  b", "  $$".
void appendDisplayBlock(QStringList& out, QStringView prefix, const QString& tex) {
    const QString continuation = continuationOf(prefix);
    out.append(withoutTrailingBlanks(prefix.toString() + QStringLiteral("$$")));
    for (const QString& line : tex.split(QLatin1Char('\n'))) {
        // A blank line would end the formula for most Markdown readers; TeX ignores it.
        if (!line.trimmed().isEmpty())
            out.append(continuation + line.trimmed());
    }
    out.append(withoutTrailingBlanks(continuation + QStringLiteral("$$")));
}

// Quote markers count as blank, because a line with only ">" separates paragraphs inside a quote.
// An empty line is blank too.
bool isBlankLine(const QString& line) {
    for (QChar c : line) {
        if (!c.isSpace() && c != u'>')
            return false;
    }
    return true;
}

} // namespace

QString AnswerMarkdown::normalise(QStringView answer) {
    const FormulaPrepass::Result pass = FormulaPrepass::run(answer);
    QStringList lines = pass.markdown.split(QLatin1Char('\n'));
    // Text that ends in a newline splits into one empty piece too many; the join below ends each
    // line with a newline again.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();

    QStringList out;
    out.reserve(lines.size());
    // The pre-pass sets a display block apart with a blank line on each side; where the
    // answer had one already, one is enough.
    std::vector<bool> addedBlank;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const qsizetype open = line.indexOf(QChar(FormulaPrepass::kOpen));
        if (open < 0) {
            out.append(line);
            addedBlank.push_back(false);
            continue;
        }
        const Placeholder first = placeholderAt(line, open);
        // A block is a display formula with an empty raw whose placeholder ends the line; what
        // stands before it becomes the prefix. Other placeholders are replaced within their line.
        const bool block = first.index >= 0 && first.index < pass.formulas.size() &&
                           first.end == line.size() && pass.formulas[first.index].display &&
                           pass.formulas[first.index].raw.isEmpty();
        if (block) {
            // The blank is only marked here; whether it stays depends on its neighbours, which the
            // second loop knows.
            if (!out.isEmpty() && isBlankLine(out.back()))
                addedBlank.back() = true;
            appendDisplayBlock(out, QStringView(line).left(open), pass.formulas[first.index].tex);
            // The block added several lines, and addedBlank must keep one entry for each line of
            // out.
            addedBlank.resize(size_t(out.size()), false);
            if (i + 1 < lines.size() && isBlankLine(lines[i + 1])) {
                // Takes the following blank along now, so that the next round doesn't record it as
                // the answer's own.
                out.append(lines[++i]);
                addedBlank.push_back(true);
            }
            continue;
        }
        QString replaced;
        replaced.reserve(line.size() + 16);
        qsizetype from = 0;
        for (qsizetype at = open; at >= 0; at = line.indexOf(QChar(FormulaPrepass::kOpen), from)) {
            replaced += QStringView(line).mid(from, at - from);
            const Placeholder found = placeholderAt(line, at);
            if (found.index < 0 || found.index >= pass.formulas.size()) {
                // An opener without a known formula stays as text, and moving one character on
                // keeps the search from finding it again.
                replaced += line[at];
                from = at + 1;
                continue;
            }
            replaced += inlineFormula(pass.formulas[found.index]);
            from = found.end;
        }
        replaced += QStringView(line).mid(from);
        out.append(replaced);
        addedBlank.push_back(false);
    }

    QString result;
    result.reserve(answer.size() + 16);
    bool lastBlank = true; // nothing written yet counts as a blank line
    for (qsizetype i = 0; i < out.size(); ++i) {
        const bool blank = isBlankLine(out[i]);
        if (addedBlank[size_t(i)]) {
            // A marked blank goes when a blank was just written, when the answer's own blank
            // follows, or at the very end. Between two blocks with a marked blank each, the first
            // is written and the second dropped.
            const bool answersOwnBlankNext =
                i + 1 < out.size() && isBlankLine(out[i + 1]) && !addedBlank[size_t(i + 1)];
            if (lastBlank || answersOwnBlankNext || i + 1 == out.size())
                continue;
        }
        result += out[i];
        result += QLatin1Char('\n');
        // Dropped lines never get here, so this describes the last line written.
        lastBlank = blank;
    }
    // The result ends in a newline only if the answer did, so the one added by the join comes off
    // again.
    if (!answer.endsWith(u'\n') && result.endsWith(QLatin1Char('\n')))
        result.chop(1);
    return result;
}

} // namespace kavex::rendering
