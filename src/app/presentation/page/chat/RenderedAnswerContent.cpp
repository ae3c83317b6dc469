// SPDX-License-Identifier: MIT
#include "presentation/page/chat/RenderedAnswerContent.h"

#include "presentation/notifications/FeedbackPopup.h"
#include "rendering/layout/HeightEstimate.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kavex {

namespace {

// The start of the range becomes the anchor and its end the focus; wordAt() converts the other way
// in the same order.
rendering::AnswerSelection toDocument(const rendering::SelectionRange& range) {
    return {range.from, range.to};
}

} // namespace

RenderedAnswerContent::RenderedAnswerContent(const rendering::AnswerStyle& style)
    : _document(style) {
    // Passes the document's wish to be repainted on to whoever shows this content. The document is
    // also the context object, so the connection ends with it at the latest.
    _repaint = QObject::connect(&_document, &rendering::AnswerDocument::repaintNeeded, &_document,
                                [this] { requestRepaint(); });
}

void RenderedAnswerContent::setText(const QString& text) {
    _document.setText(text);
}

// The height depends on the width, so it is read only after the document has been laid out.
qreal RenderedAnswerContent::layout(qreal width) {
    _document.layout(width);
    return _document.height();
}

// Needs only the document's style, so the text can be measured without being set or laid out.
qreal RenderedAnswerContent::estimateHeight(const QString& text, qreal width) const {
    return rendering::estimateAnswerHeight(text, _document.style(), width);
}

void RenderedAnswerContent::paint(QPainter& painter, QPointF origin, const QRectF& clip,
                                  const rendering::SelectionRange* selected) const {
    // An empty range is painted like no selection at all. The converted selection is a local
    // passed by pointer, so it is valid only during the paint call.
    if (selected && !selected->isEmpty()) {
        const rendering::AnswerSelection selection = toDocument(*selected);
        _document.paint(painter, origin, clip, &selection);
    } else {
        _document.paint(painter, origin, clip, nullptr);
    }
}

// The end of a selection over everything is the last position, so the parts need not be counted
// here.
rendering::SelectionPosition RenderedAnswerContent::selectionEnd() const {
    return _document.selectAll().to();
}

rendering::SelectionPosition RenderedAnswerContent::positionAt(QPointF local) const {
    return _document.hitTest(local).position;
}

rendering::SelectionRange RenderedAnswerContent::wordAt(QPointF local) const {
    const rendering::AnswerSelection word = _document.wordAt(local);
    return {word.anchor, word.focus};
}

QString RenderedAnswerContent::selectedText(const rendering::SelectionRange& range) const {
    return _document.selectedText(toDocument(range));
}

std::optional<QRectF>
RenderedAnswerContent::caretRect(const rendering::SelectionPosition& edge) const {
    return _document.caretRect(edge);
}

std::optional<rendering::SelectionPosition>
RenderedAnswerContent::moved(const rendering::SelectionPosition& edge,
                             rendering::SelectionEvent::Granularity granularity,
                             bool forward) const {
    return _document.moved(edge, granularity, forward);
}

QString RenderedAnswerContent::linkAt(QPointF local) const {
    // A link without a target is reported as " " by the document: it does nothing.
    return _document.hitTest(local).link.trimmed();
}

// Follows the same rule as linkAt(), so a link without a target does not count. The code is tested
// with isNull(), not isEmpty(): an empty but non-null string still counts as a copy button, as it
// does in click().
bool RenderedAnswerContent::clickableAt(QPointF local) const {
    const rendering::AnswerHit hit = _document.hitTest(local);
    return !hit.link.trimmed().isEmpty() || !hit.copyCode.isNull();
}

void RenderedAnswerContent::setPressedAt(std::optional<QPointF> local) {
    _document.setPressedAt(local);
}

// Handles copy buttons only. A link under the point gives false and is left for the caller to find
// with linkAt(). True means the code is on the clipboard and the popup has been shown.
bool RenderedAnswerContent::click(QPointF local) {
    const rendering::AnswerHit hit = _document.hitTest(local);
    if (hit.copyCode.isNull()) {
        return false;
    }
    QGuiApplication::clipboard()->setText(hit.copyCode);
    showFeedbackPopup(QStringLiteral("Сообщение скопировано"));
    return true;
}

// The document returns a std::vector, while the interface wants a QList, so the rects are copied
// over in the same order.
QList<QRectF> RenderedAnswerContent::buttonRects() const {
    const std::vector<QRectF> rects = _document.copyButtonRects();
    return QList<QRectF>(rects.begin(), rects.end());
}

bool RenderedAnswerContent::scrollsAt(QPointF local) const {
    return _document.scrollsAt(local);
}

bool RenderedAnswerContent::scrollAt(QPointF local, qreal dx) {
    return _document.scrollAt(local, dx);
}

} // namespace kavex
