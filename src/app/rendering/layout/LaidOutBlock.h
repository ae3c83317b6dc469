// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/layout/CodeView.h"
#include "rendering/layout/InlineFlow.h"
#include "rendering/layout/ShapedText.h"
#include "rendering/layout/UnitRange.h"
#include "rendering/selection/LatexRenderSelectableAdapter.h"
#include "rendering/selection/Selectable.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace kavex::rendering {

// Where a selection edge lies: `part` is a selectable unit of the answer, `offset` a
// character in it. A display formula is a unit of length 2: offset 0 lies before it, 2 after
// it, and 1 inside it at `point`; whether the edges select it is the formula's own rule.
using AnswerPosition = SelectionPosition;

// One top-level block laid out for a width: what to paint, in block coordinates, and the
// selectable units (text runs, code, display formulas) in reading order.
struct LaidOutBlock {
    struct Fill {
        QRectF rect;
        QColor colour;
        qreal radius = 0;
        // An opaque rounded rectangle painted next over this one, inside it: without
        // antialiasing only what stays visible around it is filled, the same pixels.
        QRectF covered = {};
        qreal coveredRadius = 0;
    };
    struct Label { // painted, never selected: bullets, code language names
        QPointF baseline;
        QString text;
        QFont font;
        QColor colour;
    };
    struct Checkbox {
        QRectF rect;
        bool checked = false;
        QColor colour;
    };
    struct CopyButton {
        QRectF rect;  // the 44 by 44 pressable area
        QString code; // as received, untrimmed
    };
    struct Unit {
        enum class Type { Flow, Code, Formula } type = Type::Flow;
        QPointF origin;
        std::shared_ptr<InlineFlow> flow;
        std::shared_ptr<CodeView> code;
        quint64 highlightKey = 0; // code waiting for colours
        QString language;
        tex::Formula formula;
        QString source; // a formula's TeX
        qreal scale = 1;
        // A display formula wider than the column even at its least scale shows this much of
        // itself and scrolls horizontally by scrollX; 0 when the whole formula shows.
        qreal viewWidth = 0;
        qreal scrollX = 0;
        [[nodiscard]] qreal scrollRange() const {
            return viewWidth > 0 ? std::max<qreal>(0, formula.width() * scale - viewWidth) : 0;
        }
        // Moves a scrolling formula by dx within its range; true when it moved.
        bool scrollBy(qreal dx);
        [[nodiscard]] QRectF bounds() const;
        [[nodiscard]] int length() const;
        [[nodiscard]] QString text(const UnitRange& range) const;
        // What a search reads: the text, the code, or a formula's TeX.
        [[nodiscard]] const QString& searchText() const;
        // The boxes that cover [from, to) of searchText(), in block coordinates; a formula
        // is covered whole.
        [[nodiscard]] std::vector<QRectF> rangeRects(int from, int to) const;
        // The nearest edge: an offset, and for a point inside a formula the point itself.
        [[nodiscard]] std::pair<int, std::optional<QPointF>> positionAt(QPointF blockPoint) const;
        // Where an edge lies, in block coordinates.
        [[nodiscard]] QRectF caretRect(int offset, const std::optional<QPointF>& point) const;
        // The word around an offset (a formula: the whole unit).
        [[nodiscard]] std::pair<int, int> wordAt(int offset) const;
        // The formula's selection for a range, by the formula's own rule.
        [[nodiscard]] LatexRenderSelectableAdapter formulaSelection(const UnitRange& range,
                                                                    const QColor& colour) const;
    };

    qreal height = 0;
    std::vector<Fill> fills;
    std::vector<Label> labels;
    std::vector<Checkbox> checkboxes;
    std::vector<CopyButton> copyButtons;
    static constexpr qreal kPressedCopyOpacity = 0.4;
    std::vector<Unit> units;
    mutable std::vector<ShapedText> shapedLabels; // the labels' text, shaped on first paint

    // Paints at origin with the selected range of each unit; with a clip (in the painter's
    // coordinates) only what reaches into it: a streamed answer repaints from the block that
    // changed down, often from inside it. A copy button under pressedAt (block coordinates)
    // is drawn pressed.
    void paint(QPainter& painter, QPointF origin, const std::vector<UnitRange>& selected,
               const QColor& selection, std::optional<QPointF> pressedAt = {},
               const QRectF& clip = {}) const;
    // From where down (in block coordinates) this block, unselected, paints differently from
    // the other one laid out for the same width: a block that grows by a streamed fragment
    // mostly changes in its last lines. Infinity when both paint the same.
    [[nodiscard]] qreal firstDifference(const LaidOutBlock& other) const;
};

} // namespace kavex::rendering
