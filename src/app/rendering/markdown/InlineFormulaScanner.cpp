// SPDX-License-Identifier: MIT
#include "rendering/markdown/InlineFormulaScanner.h"

namespace kavex::rendering {
namespace {

enum class Closing {
    Dollars,  // Markdown's dollar rule: the first closer is the only one
    Braced,   // a command's argument: the matching brace
    Followed, // the shortest match whose closer a non-word character follows
};

struct Delimiters {
    QStringView open;
    QStringView close;
    bool display;
    Closing closing;
};

// Tried in this order: the first pair that opens and closes a match decides the style.
constexpr std::array<Delimiters, 8> kInlinePairs{{
    {u"$$", u"$$", true, Closing::Dollars},
    {u"$", u"$", false, Closing::Dollars},
    {u"\\pu{", u"}", false, Closing::Braced},
    {u"\\ce{", u"}", false, Closing::Braced},
    {u"\\(", u"\\)", false, Closing::Followed},
    {u"( ", u" )", false, Closing::Followed},
    {u"\\[", u"\\]", true, Closing::Followed},
    {u"[ ", u" ]", true, Closing::Followed},
}};

// After a bracketed formula: anything but a word character, an opening bracket (a link's
// target) or a dollar; so "\(n\)-й" and "(где \(n\))" match and "\(b\)x" does not.
bool mayFollowFormula(QStringView line, qsizetype pos) {
    if (pos >= line.size())
        return true;
    const QChar c = line[pos];
    if (c.isLetterOrNumber() || c.isMark())
        return false;
    return !QStringView(u"([{$").contains(c);
}

} // namespace

bool InlineFormulaScanner::mayOpenFormula(QChar c) {
    // The first characters of the openers above: every other one is passed over at once.
    return c == u'$' || c == u'\\' || c == u'(' || c == u'[';
}

InlineFormulaScanner::InlineFormulaScanner(QStringView line)
    : _line(line)
    , _escaped(size_t(line.size()) + 1, false)
    , _nextBacktick(size_t(line.size()) + 1, line.size())
    , _braceMatch(size_t(line.size()) + 1, -1) {
    qsizetype backslashes = 0;
    std::vector<qsizetype> open;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const bool escaped = backslashes % 2 == 1;
        _escaped[size_t(i)] = escaped;
        const QChar c = line[i];
        backslashes = c == u'\\' ? backslashes + 1 : 0;
        if (escaped)
            continue;
        if (c == u'{') {
            open.push_back(i);
        } else if (c == u'}' && !open.empty()) {
            _braceMatch[size_t(open.back())] = i;
            open.pop_back();
        }
    }
    for (qsizetype i = line.size() - 1; i >= 0; --i)
        _nextBacktick[size_t(i)] = line[i] == u'`' ? i : _nextBacktick[size_t(i) + 1];
}

std::optional<InlineFormulaMatch> InlineFormulaScanner::matchAt(qsizetype pos) {
    if (pos < 0 || pos >= _line.size() || !mayOpenFormula(_line[pos]) || _escaped[size_t(pos)])
        return std::nullopt;
    for (size_t pair = 0; pair < kInlinePairs.size(); ++pair) {
        if (!_line.mid(pos).startsWith(kInlinePairs[pair].open))
            continue;
        std::optional<InlineFormulaMatch> match;
        switch (kInlinePairs[pair].closing) {
        case Closing::Dollars:
            match = matchDollars(pos, pair);
            break;
        case Closing::Braced:
            match = matchBraced(pos, pair);
            break;
        case Closing::Followed:
            match = matchFollowed(pos, pair);
            break;
        }
        if (match)
            return match;
    }
    return std::nullopt;
}

std::optional<InlineFormulaMatch> InlineFormulaScanner::matchDollars(qsizetype pos, size_t pair) {
    const Delimiters& d = kInlinePairs[pair];
    const qsizetype start = pos + d.open.size();
    if (start >= _line.size() || _line[start] == u'$')
        return std::nullopt;
    // A lone dollar opens only before a non-blank and closes only after one: prices
    // ("$5 and $10") stay text.
    const bool single = d.open.size() == 1;
    if (single && _line[start].isSpace())
        return std::nullopt;
    const qsizetype close = nextCloser(pair, start, false);
    if (close >= _line.size() || codeSpanBefore(start, close))
        return std::nullopt;
    if (single && _line[close - 1].isSpace())
        return std::nullopt;
    const qsizetype end = close + d.close.size();
    if (end < _line.size() && _line[end].isDigit())
        return std::nullopt;
    return make(pair, pos, close, end);
}

std::optional<InlineFormulaMatch> InlineFormulaScanner::matchBraced(qsizetype pos, size_t pair) {
    const qsizetype brace = pos + kInlinePairs[pair].open.size() - 1;
    const qsizetype close = _braceMatch[size_t(brace)];
    if (close < 0 || close == brace + 1 || codeSpanBefore(brace, close) ||
        !mayFollowFormula(_line, close + 1))
        return std::nullopt;
    return make(pair, pos, close, close + 1);
}

std::optional<InlineFormulaMatch> InlineFormulaScanner::matchFollowed(qsizetype pos, size_t pair) {
    const Delimiters& d = kInlinePairs[pair];
    const qsizetype start = pos + d.open.size();
    // The closer may not begin where the content does: "( )" is no formula.
    const qsizetype close = start < _line.size() ? nextCloser(pair, start + 1, true) : _line.size();
    if (close >= _line.size() || codeSpanBefore(start, close))
        return std::nullopt;
    return make(pair, pos, close, close + d.close.size());
}

qsizetype InlineFormulaScanner::nextCloser(size_t pair, qsizetype from, bool followed) {
    CloserCache& cache = _closers[pair];
    // The answer is a function of the position alone, so one found from an earlier position
    // holds for every position up to it.
    if (cache.from >= 0 && from >= cache.from && from <= cache.at)
        return cache.at;
    const QStringView close = kInlinePairs[pair].close;
    qsizetype k = from;
    for (; k < _line.size(); ++k) {
        if (_line[k] != close[0] || _escaped[size_t(k)] || !_line.mid(k).startsWith(close))
            continue;
        if (!followed || mayFollowFormula(_line, k + close.size()))
            break;
    }
    cache = {from, k};
    return k;
}

InlineFormulaMatch InlineFormulaScanner::make(size_t pair, qsizetype pos, qsizetype contentEnd,
                                              qsizetype end) const {
    const Delimiters& d = kInlinePairs[pair];
    const QStringView raw = _line.mid(pos, end - pos);
    const qsizetype start = pos + d.open.size();
    // \ce{…} and \pu{…} are commands of the engine: kept whole.
    FoundFormula formula{d.closing == Closing::Braced
                             ? raw.toString()
                             : _line.mid(start, contentEnd - start).toString(),
                         d.display, raw.toString()};
    return InlineFormulaMatch{std::move(formula), end - pos};
}

} // namespace kavex::rendering
