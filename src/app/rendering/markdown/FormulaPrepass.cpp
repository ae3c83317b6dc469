// SPDX-License-Identifier: MIT
#include "rendering/markdown/FormulaPrepass.h"

#include "rendering/RenderLimits.h"

#include <array>

namespace kavex::rendering {
namespace {

struct Delimiters {
    QStringView open;
    QStringView close;
    bool display;
    bool keepsCommand = false; // \ce{…} and \pu{…} are commands of the engine: kept whole
};

// Tried in this order: the first pair that opens and closes a match decides the style.
constexpr std::array<Delimiters, 8> kInlinePairs{{
    {u"$$", u"$$", true},
    {u"$", u"$", false},
    {u"\\pu{", u"}", false, true},
    {u"\\ce{", u"}", false, true},
    {u"\\(", u"\\)", false},
    {u"( ", u" )", false},
    {u"\\[", u"\\]", true},
    {u"[ ", u" ]", true},
}};

bool mayFollowFormula(QStringView line, qsizetype pos) {
    if (pos >= line.size())
        return true;
    const QChar c = line[pos];
    return c.isSpace() || QStringView(u"?!.,:？！。，：").contains(c);
}

struct Fence {
    QChar mark;
    qsizetype length = 0;
};

// A fence line: up to three blanks beyond the list indentation are not tracked, so any
// indentation is accepted, which matches how answers indent code inside list items.
std::optional<Fence> fenceOf(QStringView line) {
    const QStringView trimmed = line.trimmed();
    if (trimmed.size() < 3 || (trimmed[0] != u'`' && trimmed[0] != u'~'))
        return std::nullopt;
    qsizetype n = 0;
    while (n < trimmed.size() && trimmed[n] == trimmed[0])
        ++n;
    if (n < 3)
        return std::nullopt;
    if (trimmed[0] == u'`' && trimmed.mid(n).contains(u'`'))
        return std::nullopt;
    return Fence{trimmed[0], n};
}

bool closesFence(QStringView line, const Fence& fence) {
    const QStringView trimmed = line.trimmed();
    qsizetype n = 0;
    while (n < trimmed.size() && trimmed[n] == fence.mark)
        ++n;
    return n >= fence.length && n == trimmed.size();
}

bool isBlockDelimiterLine(QStringView line) {
    const QStringView trimmed = line.trimmed();
    return trimmed == u"$$" || trimmed == u"$";
}

class Scanner {
public:
    FormulaPrepass::Result result;
    int formulasAbove = 0;  // in the text before the piece scanned
    int formulasBefore = 0; // found above the input line being scanned

    void addLine(const QString& line, qsizetype origin) {
        result.markdown += line;
        result.markdown += QLatin1Char('\n');
        result.lineStarts.append(origin);
        result.formulasBefore.append(formulasBefore);
    }

    QString keep(FoundFormula formula) {
        if (formulasAbove + result.formulas.size() >= kMaxFormulas)
            return formula.raw;
        result.formulas.append(std::move(formula));
        return FormulaPrepass::placeholder(int(result.formulas.size() - 1));
    }

    void addBlock(QStringView indent, FoundFormula formula, qsizetype origin) {
        // Blank lines around make the formula a paragraph of its own, even inside a list.
        addLine(QString(), origin);
        if (!formula.tex.isEmpty())
            addLine(indent.toString() + keep(std::move(formula)), origin);
        addLine(QString(), origin);
    }

    QString scanInline(QStringView line) {
        QString out;
        out.reserve(line.size());
        qsizetype i = 0;
        while (i < line.size()) {
            const QChar c = line[i];
            if (c == u'`') {
                const qsizetype end = codeSpanEnd(line, i);
                out += line.mid(i, end - i);
                i = end;
                continue;
            }
            if (auto match = FormulaPrepass::matchInline(line, i)) {
                out += keep(std::move(match->formula));
                i += match->length;
                continue;
            }
            if (c == u'\\' && i + 1 < line.size()) {
                out += line.mid(i, 2);
                i += 2;
                continue;
            }
            out += c;
            ++i;
        }
        return out;
    }

private:
    // A code span runs to the next run of exactly as many backticks; without one the
    // backticks are literal.
    static qsizetype codeSpanEnd(QStringView line, qsizetype start) {
        qsizetype run = 0;
        while (start + run < line.size() && line[start + run] == u'`')
            ++run;
        qsizetype i = start + run;
        while (i < line.size()) {
            if (line[i] != u'`') {
                ++i;
                continue;
            }
            qsizetype other = 0;
            while (i + other < line.size() && line[i + other] == u'`')
                ++other;
            if (other == run)
                return i + other;
            i += other;
        }
        return start + run;
    }
};

} // namespace

QString FormulaPrepass::placeholder(int index) {
    QString out(1, QChar(kOpen));
    for (QChar digit : QString::number(index))
        out += QChar(char16_t(kDigitZero + digit.digitValue()));
    out += QChar(kClose);
    return out;
}

std::optional<InlineFormulaMatch> FormulaPrepass::matchInline(QStringView line, qsizetype pos) {
    for (const Delimiters& pair : kInlinePairs) {
        if (!line.mid(pos).startsWith(pair.open))
            continue;
        const qsizetype contentStart = pos + pair.open.size();
        qsizetype k = contentStart;
        while (k < line.size()) {
            // A formula never reaches into a code span.
            if (line[k] == u'`')
                break;
            if (k > contentStart && line.mid(k).startsWith(pair.close) &&
                mayFollowFormula(line, k + pair.close.size())) {
                const qsizetype end = k + pair.close.size();
                const QStringView raw = line.mid(pos, end - pos);
                FoundFormula formula{pair.keepsCommand
                                         ? raw.toString()
                                         : line.mid(contentStart, k - contentStart).toString(),
                                     pair.display, raw.toString()};
                return InlineFormulaMatch{std::move(formula), end - pos};
            }
            k += (line[k] == u'\\' && k + 1 < line.size()) ? 2 : 1;
        }
    }
    return std::nullopt;
}

FormulaPrepass::Result FormulaPrepass::run(QStringView input, int formulasAbove) {
    // Our placeholders must not be forged by the answer itself.
    QString text = input.toString();
    for (QChar& c : text) {
        if (isPlaceholderChar(c))
            c = QChar::ReplacementCharacter;
    }
    Scanner scanner;
    scanner.formulasAbove = formulasAbove;
    scanner.result.markdown.reserve(text.size() + 16);
    std::optional<Fence> fence;
    QStringList blockLines;
    bool inBlock = false;
    QString blockIndent;
    qsizetype blockOrigin = 0;

    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const bool last = end < 0;
        if (last)
            end = text.size();
        QStringView line = QStringView(text).mid(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (last && line.isEmpty() && start > 0)
            break;
        scanner.formulasBefore = int(scanner.result.formulas.size());

        if (inBlock) {
            const QStringView trimmed = line.trimmed();
            if (isBlockDelimiterLine(line)) {
                scanner.addBlock(blockIndent,
                                 {blockLines.join(QLatin1Char('\n')).trimmed(), true, {}},
                                 blockOrigin);
                inBlock = false;
            } else {
                blockLines.append(trimmed.toString());
            }
        } else if (fence) {
            scanner.addLine(line.toString(), start);
            if (closesFence(line, *fence))
                fence.reset();
        } else if ((fence = fenceOf(line))) {
            scanner.addLine(line.toString(), start);
        } else if (isBlockDelimiterLine(line)) {
            inBlock = true;
            blockLines.clear();
            blockIndent = line.left(line.indexOf(line.trimmed())).toString();
            blockOrigin = start;
        } else if (const QStringView trimmed = line.trimmed();
                   trimmed.size() >= 4 && trimmed.startsWith(u"\\[") && trimmed.endsWith(u"\\]")) {
            const QString indent = line.left(line.indexOf(trimmed)).toString();
            scanner.addBlock(
                indent,
                {trimmed.mid(2, trimmed.size() - 4).trimmed().toString(), true, trimmed.toString()},
                start);
        } else {
            scanner.addLine(scanner.scanInline(line), start);
        }
        if (last)
            break;
        start = end + 1;
    }
    // An unclosed block runs to the end: that is what a streaming answer shows.
    if (inBlock)
        scanner.addBlock(blockIndent, {blockLines.join(QLatin1Char('\n')).trimmed(), true, {}},
                         blockOrigin);
    return std::move(scanner.result);
}

} // namespace kavex::rendering
