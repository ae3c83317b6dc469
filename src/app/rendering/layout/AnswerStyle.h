// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>

#include <array>

namespace kavex::rendering {

// Every font, colour and length the answer renderer paints with. A plain value: the screens
// fill it from their palette and text styles.
struct AnswerStyle {
    QFont body;
    qreal bodyLineHeight = 20;
    QFont label; // language label of code blocks
    qreal labelLineHeight = 18;
    QFont mono;
    qreal monoLineHeight = 20;
    // Headings of levels 1, 2, 3 and 4 and below.
    std::array<QFont, 4> headings;
    std::array<qreal, 4> headingLineHeights{28, 26, 22, 20};
    QColor text;
    QColor link;
    QColor muted;
    QColor selection;
    QColor codeBox;        // the box under every code block
    QColor inlineCodeBox;  // inline code and code without a language
    QColor codeBackground; // highlighted code
    QColor codeText;
    QColor codeLabel;
    QColor rule;
    QColor quoteBar;
    bool darkCode = false; // highlight colours in their variants for a dark code card

    qreal blockSpacing = 10;
    qreal codeBoxRadius = 12;
    qreal codeBoxPadding = 8;
    qreal inlineCodeRadius = 8;
    qreal inlineCodePadding = 4;
    qreal codeRadius = 16;
    qreal codePadding = 12;
    qreal codeTopPadding = 36;
    qreal codeLabelLeft = 12;
    qreal codeLabelTop = 8;
    qreal copyButtonSize = 44;
    qreal copyIconWidth = 20;
    qreal listIndent = 24;
    qreal quoteIndent = 16;
    qreal tableCellPadding = 8;
    int tabWidth = 8;

    [[nodiscard]] QFont headingFont(int level) const;
    [[nodiscard]] qreal headingLineHeight(int level) const;
};

} // namespace kavex::rendering
