// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/markdown/AnswerNode.h"

#include <QStringView>
#include <QVector>

namespace kavex::rendering {

// An answer as a block tree, with where each top-level block starts in the answer text.
struct ParsedAnswer {
    AnswerNode document = AnswerNode::make(AnswerNode::Kind::Document);
    QVector<qsizetype> blockStarts; // one per child of document
    QVector<int> formulasBefore;    // one per child: formulas in the text above its start
};

// Answer text → block tree: formula pre-pass, then cmark-gfm with the GitHub extensions.
// Inline HTML stays the text it is; soft breaks join lines with a blank.
class MarkdownParser {
public:
    // formulasAbove: formulas in the answer before text, when text is its end.
    [[nodiscard]] static ParsedAnswer parse(QStringView text, int formulasAbove = 0);

    // Link reference and footnote definitions change blocks above them, so a text that has
    // one cannot be parsed in pieces.
    [[nodiscard]] static bool mayDefineReferences(QStringView text);
};

} // namespace kavex::rendering
