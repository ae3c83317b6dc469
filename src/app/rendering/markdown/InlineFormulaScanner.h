// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/markdown/FormulaPrepass.h"

#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace kavex::rendering {

// An inline formula matched at a position of one line.
struct InlineFormulaMatch {
    FoundFormula formula;
    qsizetype length = 0; // characters consumed from the match position
};

// The inline rule over one line. Everything a match needs (escapes, the next backtick,
// matching braces, the next closer of each pair) is indexed once, so scanning a line from
// left to right costs time linear in its length however many openers it has.
class InlineFormulaScanner {
public:
    explicit InlineFormulaScanner(QStringView line);

    // A formula starting exactly at pos, or nothing. Positions must not decrease between
    // calls for the scan to stay linear.
    [[nodiscard]] std::optional<InlineFormulaMatch> matchAt(qsizetype pos);

    // Whether a formula may start with the character: no match begins at any other.
    [[nodiscard]] static bool mayOpenFormula(QChar c);

    // Whether the character at pos is escaped by an odd run of backslashes before it.
    [[nodiscard]] bool isEscaped(qsizetype pos) const { return _escaped[size_t(pos)]; }

private:
    struct CloserCache {
        qsizetype from = -1;
        qsizetype at = -1;
    };

    [[nodiscard]] std::optional<InlineFormulaMatch> matchDollars(qsizetype pos, size_t pair);
    [[nodiscard]] std::optional<InlineFormulaMatch> matchBraced(qsizetype pos, size_t pair);
    [[nodiscard]] std::optional<InlineFormulaMatch> matchFollowed(qsizetype pos, size_t pair);
    // The first unescaped closer of a pair at or after from (the line's size when none);
    // followed: only closers that a valid follower comes after.
    [[nodiscard]] qsizetype nextCloser(size_t pair, qsizetype from, bool followed);
    [[nodiscard]] bool codeSpanBefore(qsizetype from, qsizetype to) const {
        return _nextBacktick[size_t(from)] < to;
    }
    [[nodiscard]] InlineFormulaMatch make(size_t pair, qsizetype pos, qsizetype contentEnd,
                                          qsizetype end) const;

    QStringView _line;
    std::vector<bool> _escaped;
    std::vector<qsizetype> _nextBacktick;
    std::vector<qsizetype> _braceMatch; // for an unescaped '{', its '}'; -1 otherwise
    std::array<CloserCache, 8> _closers{};
};

} // namespace kavex::rendering
