// SPDX-License-Identifier: MIT
#include "rendering/markdown/FormulaPrepass.h"

#include "rendering/RenderLimits.h"
#include "rendering/markdown/CodeFence.h"
#include "rendering/markdown/InlineFormulaScanner.h"

#include <QStringList>

#include <map>
#include <optional>

namespace kavex::rendering {
namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// What stands before a line's content: block quote markers, list markers and blanks.
struct ContainerLine {
    QStringView prefix;
    QStringView body; // trimmed
    int quotes = 0;
};

ContainerLine splitContainer(QStringView line) {
    const qsizetype n = line.size();
    qsizetype i = 0;
    int quotes = 0;
    while (true) {
        qsizetype j = i;
        while (j < n && isBlank(line[j]))
            ++j;
        if (j < n && line[j] == u'>') {
            ++quotes;
            i = j + 1;
            continue;
        }
        qsizetype marker = j;
        if (marker < n && QStringView(u"-+*").contains(line[marker])) {
            ++marker;
        } else {
            qsizetype digits = marker;
            while (digits < n && digits - marker < 9 && line[digits].isDigit())
                ++digits;
            if (digits > marker && digits < n && (line[digits] == u'.' || line[digits] == u')'))
                marker = digits + 1;
        }
        if (marker > j && marker < n && isBlank(line[marker])) {
            i = marker;
            continue;
        }
        i = j;
        break;
    }
    return {line.left(i), line.mid(i).trimmed(), quotes};
}

// A line inside a formula block, without the quote markers of the block's container.
QStringView stripQuotes(QStringView line, int quotes) {
    qsizetype i = 0;
    for (int q = 0; q < quotes; ++q) {
        qsizetype j = i;
        while (j < line.size() && isBlank(line[j]))
            ++j;
        if (j >= line.size() || line[j] != u'>')
            break;
        i = j + 1;
    }
    return line.mid(i).trimmed();
}

// The blank line of a container: its quote markers, with list markers turned to blanks.
QString blankLineOf(QStringView prefix) {
    QString out;
    for (QChar c : prefix)
        out += c == u'>' || c == u'\t' ? c : QChar(u' ');
    while (!out.isEmpty() && out.back().isSpace())
        out.chop(1);
    return out;
}

// Where an unescaped "\]" first stands in text, or -1.
qsizetype closingBracket(QStringView text, qsizetype from) {
    for (qsizetype i = from; i + 1 < text.size(); ++i) {
        if (text[i] != u'\\')
            continue;
        if (text[i + 1] == u']')
            return i;
        ++i;
    }
    return -1;
}

// A formula block in progress: opened by a line of "$"/"$$" (or "$$" and formula text), or
// by "\[" with formula text after it on the line or on the lines below.
struct OpenBlock {
    bool brackets = false;
    QString prefix;
    int quotes = 0;
    qsizetype origin = 0;
    QStringList lines;
};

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

    void addBlock(const OpenBlock& block) {
        // Blank lines around make the formula a paragraph of its own, even inside a list or
        // a quote.
        const QString blank = blankLineOf(block.prefix);
        const QString tex = block.lines.join(QLatin1Char('\n')).trimmed();
        addLine(blank, block.origin);
        if (!tex.isEmpty())
            addLine(block.prefix + keep({tex, true, {}}), block.origin);
        addLine(blank, block.origin);
    }

    QString scanInline(QStringView line) {
        InlineFormulaScanner formulas(line);
        indexBacktickRuns(line);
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
            if (auto match = formulas.matchAt(i)) {
                out += keep(std::move(match->formula));
                i += match->length;
                continue;
            }
            if (c == u'\\' && i + 1 < line.size()) {
                // A refused "\(" or "\[" is shown as written, not as a Markdown escape.
                if (QStringView(u"()[]").contains(line[i + 1]))
                    out += QLatin1Char('\\');
                out += line.mid(i, 2);
                i += 2;
                continue;
            }
            // Plain text up to the next character that may start a code span, a formula
            // or an escape goes over in one piece.
            qsizetype next = i + 1;
            while (next < line.size() && !mayStartSomething(line[next]))
                ++next;
            out += line.mid(i, next - i);
            i = next;
        }
        return out;
    }

private:
    static bool mayStartSomething(QChar c) {
        return c == u'`' || c == u'\\' || InlineFormulaScanner::mayOpenFormula(c);
    }

    // Runs of backticks of one line by their length, in order, with how far the scan got.
    struct Runs {
        std::vector<qsizetype> starts;
        size_t next = 0;
    };
    std::map<qsizetype, Runs> _runs;

    void indexBacktickRuns(QStringView line) {
        _runs.clear();
        for (qsizetype i = 0; i < line.size();) {
            if (line[i] != u'`') {
                ++i;
                continue;
            }
            qsizetype run = 0;
            while (i + run < line.size() && line[i + run] == u'`')
                ++run;
            _runs[run].starts.push_back(i);
            i += run;
        }
    }

    // A code span runs to the next run of exactly as many backticks; without one the
    // backticks are literal.
    qsizetype codeSpanEnd(QStringView line, qsizetype start) {
        qsizetype run = 0;
        while (start + run < line.size() && line[start + run] == u'`')
            ++run;
        Runs& runs = _runs[run];
        while (runs.next < runs.starts.size() && runs.starts[runs.next] <= start)
            ++runs.next;
        if (runs.next >= runs.starts.size())
            return start + run;
        return runs.starts[runs.next++] + run;
    }
};

// A line that opens a formula block, with the formula text it already holds.
std::optional<OpenBlock> blockOpenedBy(const ContainerLine& line) {
    const QStringView body = line.body;
    OpenBlock block;
    block.prefix = line.prefix.toString();
    block.quotes = line.quotes;
    if (body == u"$$" || body == u"$")
        return block;
    if (body.startsWith(u"$$") && !body.mid(2).contains(u"$$")) {
        block.lines.append(body.mid(2).toString());
        return block;
    }
    if (body.startsWith(u"\\[") && closingBracket(body, 2) < 0) {
        block.brackets = true;
        block.lines.append(body.mid(2).toString());
        return block;
    }
    return std::nullopt;
}

// Adds a line to an open block; true when the line closes it.
bool closesBlock(OpenBlock& block, QStringView line) {
    const QStringView text = stripQuotes(line, block.quotes);
    if (block.brackets) {
        if (!text.endsWith(u"\\]")) {
            block.lines.append(text.toString());
            return false;
        }
        block.lines.append(text.chopped(2).toString());
        return true;
    }
    if (text == u"$" || text == u"$$")
        return true;
    if (!text.endsWith(u"$$")) {
        block.lines.append(text.toString());
        return false;
    }
    block.lines.append(text.chopped(2).toString());
    return true;
}

} // namespace

QString FormulaPrepass::placeholder(int index) {
    QString out(1, QChar(kOpen));
    for (QChar digit : QString::number(index))
        out += QChar(char16_t(kDigitZero + digit.digitValue()));
    out += QChar(kClose);
    return out;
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
    std::optional<CodeFence> fence;
    std::optional<OpenBlock> block;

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
        const ContainerLine parts = splitContainer(line);

        if (block) {
            if (closesBlock(*block, line)) {
                scanner.addBlock(*block);
                block.reset();
            }
        } else if (fence) {
            scanner.addLine(line.toString(), start);
            if (fence->closedBy(parts.body))
                fence.reset();
        } else if ((fence = CodeFence::opening(parts.body))) {
            scanner.addLine(line.toString(), start);
        } else if (parts.body.size() >= 4 && parts.body.startsWith(u"\\[") &&
                   closingBracket(parts.body, 2) == parts.body.size() - 2) {
            OpenBlock one;
            one.prefix = parts.prefix.toString();
            one.origin = start;
            one.lines.append(parts.body.mid(2, parts.body.size() - 4).toString());
            scanner.addBlock(one);
        } else if ((block = blockOpenedBy(parts))) {
            block->origin = start;
        } else {
            scanner.addLine(scanner.scanInline(line), start);
        }
        if (last)
            break;
        start = end + 1;
    }
    // An unclosed block runs to the end: that is what a streaming answer shows.
    if (block)
        scanner.addBlock(*block);
    return std::move(scanner.result);
}

} // namespace kavex::rendering
