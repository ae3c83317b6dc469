// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/page/chat/AnswerContent.h"
#include "presentation/page/chat/MessageItem.h"

#include <memory>

namespace kavex {

// An answer: the logo beside the content (the hopping dots while it is empty) and, under
// the last finished answer, the row with copy, copy as Markdown and thumbs-down. The row is no
// selectable unit.
class AiMessage : public MessageItem {
public:
    // What the list knows about the entry beyond its message.
    struct Flags {
        bool isLast = false;
        bool inProgress = false;
        bool canSendFeedback = false;
        bool operator==(const Flags&) const = default;
    };

    AiMessage(const Message& message, std::unique_ptr<AnswerContent> content);

    void setMessage(const Message& message) override;
    void setFlags(Flags flags);
    qreal layout(qreal width) override;
    [[nodiscard]] bool needsLayout(qreal width) const override { return width != _width; }
    void draw(QPainter& painter, const ItemPaintContext& context) const override;
    [[nodiscard]] ItemHit hitTest(QPointF local) const override;
    [[nodiscard]] bool isAnimating() const override { return _text.isEmpty(); }
    [[nodiscard]] std::optional<QStringList> searchTexts() const override;
    [[nodiscard]] std::vector<QRectF> rangeRects(int part, int from, int to) const override;

    [[nodiscard]] const QString& text() const { return _text; }
    [[nodiscard]] bool showsActionRow() const;
    [[nodiscard]] bool showsThumbsDown() const {
        return showsActionRow() && _flags.canSendFeedback;
    }
    // In entry coordinates; empty when not shown.
    [[nodiscard]] QRectF copyButtonRect() const { return _copyRect; }
    [[nodiscard]] QRectF copyMarkdownRect() const { return _copyMarkdownRect; }
    [[nodiscard]] QRectF thumbsDownRect() const { return _thumbsRect; }
    [[nodiscard]] AnswerContent& content() { return *_content; }
    // What a button of the action row does, in words; empty for anything else.
    [[nodiscard]] static QString actionLabel(ItemControl control);
    [[nodiscard]] const AnswerContent& content() const { return *_content; }
    // Passes a click to the content (a code block's copy button); true when it took it.
    bool clickContent(QPointF local);
    // The pointer is held down at local on the entry, or no longer (nothing).
    void setPressedAt(std::optional<QPointF> local);
    [[nodiscard]] bool scrollsContentAt(QPointF local) const;
    bool scrollContent(QPointF local, qreal dx);

    [[nodiscard]] rendering::SelectionPosition selectionEnd() const override {
        return _content->selectionEnd();
    }
    [[nodiscard]] rendering::SelectionPosition positionAt(QPointF local) const override {
        return _content->positionAt(local);
    }
    [[nodiscard]] rendering::SelectionRange wordAt(QPointF local) const override {
        return _content->wordAt(local);
    }
    [[nodiscard]] QString selectedText(const rendering::SelectionRange& range) const override {
        return _content->selectedText(range);
    }
    [[nodiscard]] std::optional<QRectF>
    caretRect(const rendering::SelectionPosition& edge) const override {
        return _content->caretRect(edge);
    }
    [[nodiscard]] std::optional<rendering::SelectionPosition>
    moved(const rendering::SelectionPosition& edge,
          rendering::SelectionEvent::Granularity granularity, bool forward) const override {
        return _content->moved(edge, granularity, forward);
    }

protected:
    [[nodiscard]] qreal estimatedHeight(qreal width) const override;

private:
    [[nodiscard]] qreal _columnHeight(qreal contentHeight) const;

    QString _text;
    bool _contentBehind = true; // the content has not been handed _text yet
    bool _hasActionButtons = false;
    Flags _flags;
    std::unique_ptr<AnswerContent> _content;
    QRectF _logoRect;
    QRectF _copyRect;
    QRectF _copyMarkdownRect;
    QRectF _thumbsRect;
    qreal _width = -1;        // -1: to be laid out again
    qreal _laidOutWidth = -1; // the width of the last layout
    bool _wholeChanged = true;
};

// The entry as an answer, or nullptr: entries tell their kind.
inline AiMessage* asAnswer(MessageItem* item) {
    return item && item->kind() == MessageItem::Kind::answer ? static_cast<AiMessage*>(item)
                                                             : nullptr;
}
inline const AiMessage* asAnswer(const MessageItem* item) {
    return item && item->kind() == MessageItem::Kind::answer ? static_cast<const AiMessage*>(item)
                                                             : nullptr;
}

} // namespace kavex
