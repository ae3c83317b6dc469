// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
#include <QVector>

namespace kavex::rendering {

// A formula found in an answer: its TeX source, its style and the text it replaced.
struct FoundFormula {
    QString tex;
    bool display = false;
    QString raw; // the formula with its delimiters, as written

    bool operator==(const FoundFormula&) const = default;
};

// Finds formulas before Markdown sees the text, so TeX is never read as emphasis, and
// swaps each for a placeholder of private-use characters that Markdown keeps as text.
// Code spans and fenced code are left alone. Linear in the length of the text.
class FormulaPrepass {
public:
    struct Result {
        QString markdown; // the text with placeholders
        QVector<FoundFormula> formulas;
        QVector<qsizetype> lineStarts; // for each line of markdown, where it began in the input
        QVector<int> formulasBefore;   // for each line of markdown, formulas found above it
    };

    // formulasAbove: formulas in the text before this piece, which count towards the limit.
    [[nodiscard]] static Result run(QStringView text, int formulasAbove = 0);

    // Placeholders: kOpen, the index in private-use digits, kClose.
    static constexpr char16_t kOpen = 0xE000;
    static constexpr char16_t kClose = 0xE001;
    static constexpr char16_t kDigitZero = 0xE010;
    [[nodiscard]] static QString placeholder(int index);
    [[nodiscard]] static bool isPlaceholderChar(QChar c) {
        return c.unicode() >= kOpen && c.unicode() <= kDigitZero + 9;
    }
};

} // namespace kavex::rendering
