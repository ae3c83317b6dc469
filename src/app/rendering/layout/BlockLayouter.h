// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/layout/AnswerStyle.h"
#include "rendering/layout/CodeElementBuilder.h"
#include "rendering/layout/LaidOutBlock.h"
#include "rendering/layout/LatexElementBuilder.h"
#include "rendering/markdown/AnswerNode.h"

#include <vector>

namespace kavex::rendering {

// Lays out one top-level block of the tree for a width, with the answer's style.
class BlockLayouter {
public:
    // Table columns: natural widths when they fit; else each column's longest word first and
    // the rest in proportion to what the columns still want.
    [[nodiscard]] static std::vector<qreal> columnWidths(const std::vector<qreal>& natural,
                                                         const std::vector<qreal>& words,
                                                         qreal width, qreal least);
    explicit BlockLayouter(const AnswerStyle& style)
        : _style(style)
        , _code(style)
        , _latex({style.body, style.text}) {}

    [[nodiscard]] LaidOutBlock layout(const AnswerNode& block, qreal width) const;

private:
    struct Inline {
        QFont font;
        QColor colour;
        QString link;
        bool strike = false;
    };

    qreal _block(const AnswerNode& node, QPointF at, qreal width, LaidOutBlock& out) const;
    qreal _flowBlock(const AnswerNode& node, QPointF at, qreal width, const QFont& font,
                     qreal lineHeight, LaidOutBlock& out) const;
    qreal _list(const AnswerNode& node, QPointF at, qreal width, LaidOutBlock& out) const;
    qreal _table(const AnswerNode& node, QPointF at, qreal width, LaidOutBlock& out) const;
    qreal _footnote(const AnswerNode& node, QPointF at, qreal width, LaidOutBlock& out) const;
    qreal _displayFormula(const AnswerNode& latex, QPointF at, qreal width,
                          LaidOutBlock& out) const;
    void _inlines(const AnswerNode& node, Inline style, InlineFlow& flow) const;
    [[nodiscard]] std::shared_ptr<InlineFlow> _flow(const AnswerNode& node,
                                                    const QFont& font) const;
    [[nodiscard]] qreal _firstBaseline(const LaidOutBlock& out, size_t fromUnit, qreal top) const;

    const AnswerStyle& _style;
    CodeElementBuilder _code;
    LatexElementBuilder _latex;
};

} // namespace kavex::rendering
