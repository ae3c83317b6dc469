// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/layout/AnswerStyle.h"
#include "rendering/layout/LaidOutBlock.h"
#include "rendering/markdown/AnswerNode.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace kavex::rendering {

// What lies under a point of the answer.
struct AnswerHit {
    QString link;     // a link's target ("" when none; " " for a link without one)
    QString copyCode; // over a code block's copy button: the code to copy, untrimmed
    bool overFormula = false;
    AnswerPosition position; // the nearest selection position
};

// A selection between two positions, in either order.
struct AnswerSelection {
    AnswerPosition anchor;
    AnswerPosition focus;
    // Edges at one place keep their own points, so these never hand back the same edge twice.
    [[nodiscard]] AnswerPosition from() const { return focus < anchor ? focus : anchor; }
    [[nodiscard]] AnswerPosition to() const { return focus < anchor ? anchor : focus; }
};

// One answer as a custom-painted list shows it: a view object, not a widget.
// setText() may be called for every streamed fragment: only the blocks from the last one
// that may still change are parsed and laid out again, and the result equals a full render.
class AnswerDocument : public QObject {
    Q_OBJECT
public:
    explicit AnswerDocument(const AnswerStyle& style = AnswerStyle(), QObject* parent = nullptr);
    ~AnswerDocument() override;

    [[nodiscard]] const AnswerStyle& style() const { return _style; }
    void setText(const QString& text);
    [[nodiscard]] const QString& text() const { return _text; }

    void layout(qreal width);
    [[nodiscard]] qreal height() const { return _height; }
    // From where down the answer may look different since the last call: what a view
    // following the stream has to paint again (everything, after a new width or style).
    qreal takeChangedTop();
    void paint(QPainter& painter, QPointF origin, const QRectF& clip,
               const AnswerSelection* selection = nullptr) const;

    [[nodiscard]] AnswerHit hitTest(QPointF point) const;
    // Where the pointer is held down (a copy button there is drawn pressed); nothing when up.
    void setPressedAt(std::optional<QPointF> point) { _pressedAt = point; }
    [[nodiscard]] std::optional<QPointF> pressedAt() const { return _pressedAt; }
    [[nodiscard]] int unitCount() const;
    [[nodiscard]] AnswerSelection selectAll() const;
    // Where an edge goes when the keyboard moves it: within a text by characters or words,
    // over a formula in one step, into the next unit at a unit's end; nothing at the answer's
    // end in that direction.
    [[nodiscard]] std::optional<AnswerPosition>
    moved(const AnswerPosition& edge, SelectionEvent::Granularity granularity, bool forward) const;
    // Where an edge lies: a thin rectangle as tall as its line, or a formula's edge.
    [[nodiscard]] std::optional<QRectF> caretRect(const AnswerPosition& edge) const;
    // The word under a point: letters and digits, a run of other text, or a whole formula.
    [[nodiscard]] AnswerSelection wordAt(QPointF point) const;
    // Selected units' text in reading order, blocks on their own lines; a formula touched
    // by the selection gives its whole TeX source.
    [[nodiscard]] QString selectedText(const AnswerSelection& selection) const;
    // A display formula too wide for the column scrolls inside its box: whether one lies
    // under the point, and moving it by dx (true when it moved; then it needs a repaint).
    [[nodiscard]] bool scrollsAt(QPointF point) const;
    bool scrollAt(QPointF point, qreal dx);
    // What a search reads in each unit, in reading order: text with inline formulas as their
    // TeX, code, display formulas' TeX. Empty until laid out.
    [[nodiscard]] QStringList searchTexts() const;
    // The boxes that cover [from, to) of a unit's search text, in document coordinates.
    [[nodiscard]] std::vector<QRectF> rangeRects(int unit, int from, int to) const;
    // Rectangles of the display formulas (selection handles anchor at their corners).
    [[nodiscard]] std::vector<QRectF> formulaBounds() const;
    // The pressable areas of the code blocks' copy buttons laid out so far, in reading order.
    [[nodiscard]] std::vector<QRectF> copyButtonRects() const;

    [[nodiscard]] AnswerNode tree() const;
    [[nodiscard]] QString dump() const { return dumpNode(tree()); }
    // How many top-level blocks the last setText() parsed again (for tests and benchmarks).
    [[nodiscard]] int reparsedBlocks() const { return _reparsed; }

signals:
    // Something changed that a repaint shows (highlight colours arrived).
    void repaintNeeded();

private:
    struct Block {
        AnswerNode node;
        qsizetype start = 0;
        int formulasBefore = 0; // in the text above start: they count towards the limit
        qreal y = 0;
        size_t firstUnit = 0; // units of the blocks above
        qreal laidOutWidth = -1;
        std::shared_ptr<LaidOutBlock> laidOut;
        // What the block at this place and start looked like before it changed: the new
        // layout is painted again only from where the two differ.
        std::shared_ptr<const LaidOutBlock> previous;
        qreal previousY = 0;
        qreal previousWidth = -1;
    };
    void _reparseFrom(qsizetype blockIndex);
    [[nodiscard]] size_t _firstBlockEndingBelow(qreal y) const;
    // The scrolling formula under a point, and the top of its block.
    [[nodiscard]] std::pair<LaidOutBlock::Unit*, qreal> _scrollingAt(QPointF point) const;
    void _onHighlighted(quint64 key);
    [[nodiscard]] std::pair<size_t, size_t> _unitSpan(size_t block) const;
    // A unit by its index in reading order and the top of its block; none past the end.
    struct UnitAt {
        const LaidOutBlock::Unit* unit = nullptr;
        qreal blockY = 0;
    };
    [[nodiscard]] UnitAt _unitAt(int index) const;
    [[nodiscard]] static UnitRange _rangeOf(int index, int length,
                                            const AnswerSelection& selection);

    AnswerStyle _style;
    std::optional<QPointF> _pressedAt;
    QString _text;
    std::vector<Block> _blocks;
    qreal _width = -1;
    qreal _height = 0;
    size_t _placedBlocks = 0; // blocks laid out and placed for _width; those below wait
    int _reparsed = 0;
    qreal _changedTop = 0;
    bool _wholeText = false; // reference definitions seen: always parse the whole text
};

} // namespace kavex::rendering
