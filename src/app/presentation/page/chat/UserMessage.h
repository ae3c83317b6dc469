// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/page/chat/MessageItem.h"
#include "presentation/page/chat/TextBlock.h"

#include <QImage>
#include <QPixmap>

namespace kavex {

// The user's question: a bubble at the right holding the attached picture, if any, and
// the text.
class UserMessage : public MessageItem {
public:
    explicit UserMessage(const Message& message);

    void setMessage(const Message& message) override;
    qreal layout(qreal width) override;
    // Compares with the width of the last layout(), so it is also true after the content changed,
    // when that width is back at -1.
    [[nodiscard]] bool needsLayout(qreal width) const override { return width != _width; }
    void draw(QPainter& painter, const ItemPaintContext& context) const override;
    [[nodiscard]] ItemHit hitTest(QPointF local) const override;
    // One string, matching part 0 in rangeRects(), which returns no rectangles for another part.
    [[nodiscard]] std::optional<QStringList> searchTexts() const override {
        return QStringList{_text.text()};
    }
    [[nodiscard]] std::vector<QRectF> rangeRects(int part, int from, int to) const override;

    [[nodiscard]] const Message& message() const { return _message; }
    // A picture that arrived from the message's address.
    void setLoadedImage(const QImage& image);
    [[nodiscard]] const QImage& image() const { return _image; }
    [[nodiscard]] QRectF bubbleRect() const { return _bubble; }
    [[nodiscard]] QRectF imageRect() const { return _imageRect; }

    [[nodiscard]] rendering::SelectionPosition selectionEnd() const override {
        return {0, _text.length()};
    }
    // The point goes to the text block as it is, so it has to be relative to the top-left of the
    // text. hitTest() differs: its point is relative to the entry.
    [[nodiscard]] rendering::SelectionPosition positionAt(QPointF local) const override {
        return {0, _text.offsetAt(local)};
    }
    [[nodiscard]] rendering::SelectionRange wordAt(QPointF local) const override {
        return _text.wordAt(local);
    }
    [[nodiscard]] QString selectedText(const rendering::SelectionRange& range) const override {
        return _text.textIn(range);
    }
    // In the text's own coordinates, whereas rangeRects() gives the entry's.
    [[nodiscard]] std::optional<QRectF>
    caretRect(const rendering::SelectionPosition& edge) const override {
        return _text.caretRect(edge);
    }
    [[nodiscard]] std::optional<rendering::SelectionPosition>
    moved(const rendering::SelectionPosition& edge,
          rendering::SelectionEvent::Granularity granularity, bool forward) const override {
        return _text.moved(edge, granularity, forward);
    }

protected:
    [[nodiscard]] qreal estimatedHeight(qreal width) const override;

private:
    [[nodiscard]] qreal _pictureHeight(qreal inner) const;

    Message _message;
    // Lets the first setMessage() through even when the message equals a default one.
    bool _hasMessage = false;
    TextBlock _text;
    QImage _image;
    // Mutable because draw() is const and fills it when needed. Whoever replaces _image must empty
    // it: only its size is checked when drawing, so an old picture of the same size would stay.
    mutable QPixmap _scaled; // the picture cropped to its rectangle
    QRectF _bubble;
    QRectF _imageRect;
    // No real width equals -1, so the next layout() cannot return early.
    qreal _width = -1;
};

// The entry as a question, or nullptr: entries tell their kind.
inline UserMessage* asQuestion(MessageItem* item) {
    // The cast relies on the kind alone. UserMessage passes question to its base, and another
    // class doing so would be cast wrongly here.
    return item && item->kind() == MessageItem::Kind::question ? static_cast<UserMessage*>(item)
                                                               : nullptr;
}
inline const UserMessage* asQuestion(const MessageItem* item) {
    return item && item->kind() == MessageItem::Kind::question
               ? static_cast<const UserMessage*>(item)
               : nullptr;
}

} // namespace kavex
