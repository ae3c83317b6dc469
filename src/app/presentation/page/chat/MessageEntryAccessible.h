// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleInterface>
#include <QPointer>

namespace kavex {

class MessageListView;

// One entry of the conversation for a screen reader: a paragraph named after who speaks
// ("Вы", "Ответ") whose text is what the entry reads as. It holds the message id and the
// list, and finds the entry anew on every call: when the entry is gone it is no longer
// valid and answers empty.
class MessageEntryAccessible
    : public QAccessibleInterface
    , public QAccessibleTextInterface {
public:
    MessageEntryAccessible(MessageListView* view, QString id);

    [[nodiscard]] const QString& id() const { return _id; }
    // The entry's index in the list now, or -1.
    [[nodiscard]] int index() const;
    // While the list reports the entry gone: valid, with nothing to read.
    void setLeaving(bool leaving) { _leaving = leaving; }

    [[nodiscard]] bool isValid() const override;
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override;
    [[nodiscard]] QAccessibleInterface* parent() const override;
    // The controls painted in the entry (copy, thumbs down, a code block's copy, a picture).
    [[nodiscard]] QAccessibleInterface* child(int ordinal) const override;
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;
    [[nodiscard]] QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    [[nodiscard]] QRect rect() const override;
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Paragraph; }
    [[nodiscard]] QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // The text is read only; a reader's caret and selection live in the reader.
    void selection(int, int* startOffset, int* endOffset) const override;
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    [[nodiscard]] int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    [[nodiscard]] QString text(int startOffset, int endOffset) const override;
    [[nodiscard]] int characterCount() const override;
    [[nodiscard]] QRect characterRect(int) const override { return {}; }
    [[nodiscard]] int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int startIndex, int endIndex) override;
    [[nodiscard]] QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    [[nodiscard]] QString _readingText() const;

    QPointer<MessageListView> _view;
    QString _id;
    mutable int _hint = 0; // where the entry was last found: entries seldom move
    bool _leaving = false;
};

} // namespace kavex
