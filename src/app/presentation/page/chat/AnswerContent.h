// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/selection/Selectable.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace kavex {

// How an answer's body is laid out, painted and selected inside AiMessage. The plain
// version shows wrapped text; the Markdown renderer plugs in through the same calls.
class AnswerContent {
public:
    virtual ~AnswerContent() = default;

    // Called for every streamed fragment with the whole text so far.
    virtual void setText(const QString& text) = 0;
    virtual qreal layout(qreal width) = 0;
    // A cheap guess at the height the text would lay out to, without laying it out.
    [[nodiscard]] virtual qreal estimateHeight(const QString& text, qreal width) const = 0;
    // From where down the content may look different since the last call: all of it unless
    // the content can tell.
    virtual qreal takeChangedTop() { return 0; }
    virtual void paint(QPainter& painter, QPointF origin, const QRectF& clip,
                       const rendering::SelectionRange* selected) const = 0;

    [[nodiscard]] virtual rendering::SelectionPosition selectionEnd() const = 0;
    [[nodiscard]] virtual rendering::SelectionPosition positionAt(QPointF local) const = 0;
    [[nodiscard]] virtual rendering::SelectionRange wordAt(QPointF local) const = 0;
    [[nodiscard]] virtual QString selectedText(const rendering::SelectionRange& range) const = 0;
    // Where an edge lies, local to the content; nothing when the content cannot tell.
    [[nodiscard]] virtual std::optional<QRectF>
    caretRect(const rendering::SelectionPosition& edge) const = 0;
    // Where an edge goes when the keyboard moves it; nothing when it leaves the answer.
    [[nodiscard]] virtual std::optional<rendering::SelectionPosition>
    moved(const rendering::SelectionPosition& edge,
          rendering::SelectionEvent::Granularity granularity, bool forward) const = 0;
    // The target of a link under the point; empty when there is none.
    [[nodiscard]] virtual QString linkAt(QPointF local) const = 0;
    // Pointer over something that reacts to a click (a link, a code copy button).
    [[nodiscard]] virtual bool clickableAt(QPointF local) const { return !linkAt(local).isEmpty(); }
    // Where the content's own buttons (code blocks' copy buttons) lie, in reading order.
    [[nodiscard]] virtual QList<QRectF> buttonRects() const { return {}; }
    // A click the content handles itself (a code block's copy button); true when handled.
    virtual bool click(QPointF /*local*/) { return false; }
    // The pointer is held down at local (a copy button there looks pressed), or no longer.
    virtual void setPressedAt(std::optional<QPointF> /*local*/) {}
    // Something under the point that scrolls sideways on its own (a wide formula), and
    // scrolling it by dx; true when it moved.
    [[nodiscard]] virtual bool scrollsAt(QPointF /*local*/) const { return false; }
    virtual bool scrollAt(QPointF /*local*/, qreal /*dx*/) { return false; }
    // What a find reads, one text per selectable part (the part of a position), and the
    // boxes covering [from, to) of a part's text, local to the content; empty until laid out.
    [[nodiscard]] virtual QStringList searchTexts() const { return {}; }
    [[nodiscard]] virtual std::vector<QRectF> rangeRects(int /*part*/, int /*from*/,
                                                         int /*to*/) const {
        return {};
    }
    // Asks the list to repaint (late highlight colours and the like).
    void setRepaintRequest(std::function<void()> request) { _repaint = std::move(request); }

protected:
    void requestRepaint() const {
        if (_repaint) {
            _repaint();
        }
    }

private:
    std::function<void()> _repaint;
};

using AnswerContentFactory = std::function<std::unique_ptr<AnswerContent>()>;

} // namespace kavex
