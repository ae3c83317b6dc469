// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/layout/InlineFlow.h"
#include "rendering/layout/LaidOutBlock.h"
#include "rendering/markdown/AnswerNode.h"
#include "tex/Formula.h"

#include <QColor>
#include <QFont>

#include <optional>

namespace kavex::rendering {

// A laid-out formula with its TeX source: what a "latex" element stands for. Inside the
// conversation it is one selectable unit, selected by LatexRenderSelectableAdapter's rule.
struct SelectableLatex {
    tex::Formula math;
    QString text;
};

// Builds "latex" elements at the answer's text size and colour, display or text style by the
// element's MathStyle. An empty source gives nothing; one the engine refuses gives the
// engine's message as plain text in its place.
class LatexElementBuilder {
public:
    // The least a display formula shrinks to before it scrolls.
    static constexpr qreal kMinDisplayScale = 0.8;
    // The em of formulas set in a text font: their x-height is the font's.
    [[nodiscard]] static qreal mathPixelSize(const QFont& font);
    struct TextStyle {
        QFont font;
        QColor colour;
    };

    explicit LatexElementBuilder(TextStyle textStyle)
        : _textStyle(std::move(textStyle)) {}

    // The formula, or the engine's error message when it cannot be laid out.
    struct Built {
        std::optional<SelectableLatex> latex;
        QString error;
    };
    [[nodiscard]] Built build(const AnswerNode& element) const;

    // An inline formula flowing in its paragraph (display-styled ones too).
    void addTo(InlineFlow& flow, const AnswerNode& element,
               const InlineFlow::TextStyle& errorStyle) const;
    // A formula paragraph of its own, aligned to the start; a formula wider than the answer is
    // shown smaller rather than cut.
    [[nodiscard]] LaidOutBlock::Unit displayUnit(const SelectableLatex& latex, QPointF at,
                                                 qreal width) const;

    // Repeated sources are laid out once.
    [[nodiscard]] tex::Formula formula(const QString& source, bool display) const;

private:
    TextStyle _textStyle;
};

} // namespace kavex::rendering
