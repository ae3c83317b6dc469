// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/page/chat/AnswerContent.h"
#include "rendering/AnswerDocument.h"

#include <QObject>

namespace kavex {

// An answer drawn by the Markdown renderer: formulas, highlighted code and tables, each
// block laid out once and kept while the answer streams. Selection positions map one to
// one onto the document's units.
class RenderedAnswerContent : public AnswerContent {
public:
    // The style comes in only here: no member below replaces it, so an answer in another style
    // needs another object.
    explicit RenderedAnswerContent(const rendering::AnswerStyle& style);

    void setText(const QString& text) override;
    qreal layout(qreal width) override;
    // Works on the text it is handed rather than on one stored by setText(), and being const it
    // cannot alter _document.
    [[nodiscard]] qreal estimateHeight(const QString& text, qreal width) const override;
    // Not const, unlike the queries below. The value stays in the document and no copy is kept
    // here.
    qreal takeChangedTop() override { return _document.takeChangedTop(); }
    void paint(QPainter& painter, QPointF origin, const QRectF& clip,
               const rendering::SelectionRange* selected) const override;
    [[nodiscard]] rendering::SelectionPosition selectionEnd() const override;
    [[nodiscard]] rendering::SelectionPosition positionAt(QPointF local) const override;
    [[nodiscard]] rendering::SelectionRange wordAt(QPointF local) const override;
    [[nodiscard]] QString selectedText(const rendering::SelectionRange& range) const override;
    [[nodiscard]] std::optional<QRectF>
    caretRect(const rendering::SelectionPosition& edge) const override;
    // The empty optional is the answer for an edge that cannot move, so callers must test it
    // before use.
    [[nodiscard]] std::optional<rendering::SelectionPosition>
    moved(const rendering::SelectionPosition& edge,
          rendering::SelectionEvent::Granularity granularity, bool forward) const override;
    [[nodiscard]] QString linkAt(QPointF local) const override;
    [[nodiscard]] bool clickableAt(QPointF local) const override;
    bool click(QPointF local) override;
    [[nodiscard]] QList<QRectF> buttonRects() const override;
    void setPressedAt(std::optional<QPointF> local) override;
    [[nodiscard]] bool scrollsAt(QPointF local) const override;
    bool scrollAt(QPointF local, qreal dx) override;
    [[nodiscard]] QStringList searchTexts() const override { return _document.searchTexts(); }
    // Part and offsets reach the document unchanged, the same one that supplies searchTexts(), so
    // both calls count in the same terms.
    [[nodiscard]] std::vector<QRectF> rangeRects(int part, int from, int to) const override {
        return _document.rangeRects(part, from, to);
    }

private:
    rendering::AnswerDocument _document;
    // Only a handle: destroying it does not break the connection, which takes an explicit
    // QObject::disconnect().
    QMetaObject::Connection _repaint;
};

} // namespace kavex
