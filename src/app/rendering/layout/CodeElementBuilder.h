// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/layout/AnswerStyle.h"
#include "rendering/layout/InlineFlow.h"
#include "rendering/layout/LaidOutBlock.h"
#include "rendering/markdown/AnswerNode.h"

namespace kavex::rendering {

// Builds "code" elements. Inline code and fenced blocks without a language sit on the small
// translucent box; a block with a language is three layers: the highlighted code on its own
// background, the copy button at the top right, the language label that is never selected.
class CodeElementBuilder {
public:
    explicit CodeElementBuilder(const AnswerStyle& style)
        : _style(style) {}

    // Inline code in a paragraph whose text has the given pixel size and colour.
    void addInline(InlineFlow& flow, const QString& code, int textPixelSize,
                   const QColor& colour) const;
    // A code block at `at`, as wide as `width`; returns its height.
    qreal addBlock(const AnswerNode& block, QPointF at, qreal width, LaidOutBlock& out) const;

    // Code as the block shows it: line breaks at the ends dropped, tabs as spaces.
    [[nodiscard]] QString displayedCode(const QString& code) const;

private:
    const AnswerStyle& _style;
};

} // namespace kavex::rendering
