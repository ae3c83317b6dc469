// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/layout/CodeView.h"
#include "rendering/layout/InlineFlow.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;

namespace kavex::rendering {

// Where a selection edge lies: a selectable unit of the answer and a character in it.
// Formulas are one unit of length 1: any touch selects the whole formula.
struct AnswerPosition {
    int unit = 0;
    int offset = 0;
    auto operator<=>(const AnswerPosition&) const = default;
};

// One top-level block laid out for a width: what to paint, in block coordinates, and the
// selectable units (text runs, code, display formulas) in reading order.
struct LaidOutBlock {
    struct Fill {
        QRectF rect;
        QColor colour;
        qreal radius = 0;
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
        [[nodiscard]] QRectF bounds() const;
        [[nodiscard]] int length() const;
        [[nodiscard]] QString text(int from, int to) const;
        [[nodiscard]] int positionAt(QPointF blockPoint) const;
    };

    qreal height = 0;
    std::vector<Fill> fills;
    std::vector<Label> labels;
    std::vector<Checkbox> checkboxes;
    std::vector<CopyButton> copyButtons;
    std::vector<Unit> units;

    // Paints at origin; selection ranges are per unit: [from, to) or none when from >= to.
    void paint(QPainter& painter, QPointF origin, const std::vector<std::pair<int, int>>& selected,
               const QColor& selection, qreal formulaMargin) const;
};

} // namespace kavex::rendering
