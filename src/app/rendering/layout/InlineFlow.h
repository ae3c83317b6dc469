// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/layout/ShapedText.h"
#include "rendering/layout/UnitRange.h"
#include "rendering/selection/LatexRenderSelectableAdapter.h"
#include "tex/Formula.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace kavex::rendering {

// A paragraph's inline content: styled text, inline code boxes and formulas, broken into
// lines at blanks (or anywhere when a word is wider than the line). Positions count the
// characters of text(); a formula counts as its TeX source but is selected only whole.
class InlineFlow {
public:
    struct TextStyle {
        QFont font;
        QColor colour;
        QString link;
        bool strike = false;
    };
    struct CodeStyle {
        QFont font;
        QColor colour;
        QColor box;
        qreal radius = 8;
        qreal padding = 4;
    };

    void addText(const QString& text, const TextStyle& style);
    void addCode(const QString& code, const CodeStyle& style);
    void addFormula(const tex::Formula& formula, const QString& source);
    void addBreak();
    [[nodiscard]] bool isEmpty() const { return _items.empty(); }

    // Breaks lines for the width; every line is at least minLineHeight tall.
    void layout(qreal width, qreal minLineHeight);
    [[nodiscard]] qreal height() const { return _height; }
    [[nodiscard]] qreal firstBaseline() const { return _firstBaseline; }
    [[nodiscard]] qreal naturalWidth() const; // the widest unbroken line
    [[nodiscard]] qreal longestWord() const;  // the widest piece no line break may split
    [[nodiscard]] qreal usedWidth() const { return _usedWidth; }

    // Paints at origin; characters in the range get the selection fill. With a clip (in the
    // painter's coordinates) only the lines reaching into it.
    void paint(QPainter& painter, QPointF origin, const UnitRange& selected,
               const QColor& selection, const QRectF& clip = {}) const;

    [[nodiscard]] const QString& text() const { return _text; }
    [[nodiscard]] QString linkAt(QPointF local) const;
    [[nodiscard]] int positionAt(QPointF local) const;
    [[nodiscard]] QRectF caretRect(int offset) const;
    // The nearest edge; over a formula its start, with the point inside it.
    [[nodiscard]] std::pair<int, std::optional<QPointF>> edgeAt(QPointF local) const;
    // An offset inside a formula's source moved to the formula's end (forward) or start.
    [[nodiscard]] int outsideFormula(int offset, bool forward) const;
    // The text of the range, with each formula the range selects copied whole.
    [[nodiscard]] QString textBetween(const UnitRange& range) const;
    [[nodiscard]] std::vector<QRectF> formulaRects() const;
    // The boxes that cover the characters [from, to), one per piece of a line; a formula
    // any of whose source lies in the range is covered whole.
    [[nodiscard]] std::vector<QRectF> rangeRects(int from, int to) const;
    // The top of the first line painted differently from the other flow's (laid out for the
    // same width); infinity when they paint the same.
    [[nodiscard]] qreal firstDifference(const InlineFlow& other) const;

private:
    enum class Type { Text, Code, Formula, Break };
    struct Item {
        Type type = Type::Text;
        QString text;
        int start = 0; // in _text
        TextStyle style;
        CodeStyle code;
        tex::Formula formula;
    };
    struct Fragment {
        int item = 0;
        int from = 0; // in _text
        int to = 0;
        QRectF rect;
        qreal baseline = 0;
        qreal scale = 1;
        qreal offset = 0; // a piece of a formula broken across lines: its start in it
        bool piece = false;
    };
    [[nodiscard]] LatexRenderSelectableAdapter _formulaSelection(const Item& item, QSizeF size,
                                                                 const UnitRange& range,
                                                                 const QColor& colour) const;
    // The text of one item on one line, drawn at once.
    struct Run {
        size_t firstFragment = 0;
        QPointF baseline; // where the text starts, in flow coordinates
        ShapedText text;
    };
    struct Measured {
        int item;
        int from;
        int to;
        qreal width;
        qreal trailing; // of the blanks at the end, which may hang past a line's end
        qreal ascent;
        qreal descent;
        bool space;       // ends at a blank where the line may break
        qreal offset = 0; // a formula's piece: where in the formula it starts
    };

    // One line's pieces: up to end (exclusive), as wide as width.
    struct Line {
        size_t end;
        qreal width;
    };
    // Where a placed line's fragments stand.
    struct PlacedLine {
        qreal baseline;
        qreal bottom;
        qreal right;
    };

    void append(Item item);
    void measure(std::vector<Measured>& pieces, qreal width) const;
    // The pieces from begin that share a line of the width.
    [[nodiscard]] Line breakLine(const std::vector<Measured>& pieces, size_t begin,
                                 qreal width) const;
    // Makes the fragments of pieces [begin, end) as one line from top down.
    PlacedLine placeLine(const std::vector<Measured>& pieces, size_t begin, size_t end, qreal top,
                         qreal width, qreal minLineHeight);
    void collectRuns();
    [[nodiscard]] qreal textWidth(const Item& item, int from, int to) const;
    [[nodiscard]] bool _paintsAlike(const Fragment& mine, const InlineFlow& other,
                                    const Fragment& theirs) const;

    std::vector<Item> _items;
    QString _text;
    std::vector<Fragment> _fragments;
    std::vector<Run> _runs;
    qreal _height = 0;
    qreal _firstBaseline = 0;
    qreal _usedWidth = 0;
    qreal _naturalWidth = 0;
};

} // namespace kavex::rendering
