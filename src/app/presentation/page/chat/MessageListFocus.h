// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

class QKeyEvent;
class QPainter;

namespace kavex {

class MessageListView;

// The entry the keyboard is on in the conversation: Up/Down move it entry by entry,
// Home/End to the first and the last, the list scrolls it into view, a screen reader hears
// of each move, and Ctrl+C without a selection copies it. It is kept by message id, so
// entries coming and going around it leave it where it is. The ring shows only while the
// keyboard leads (Tab into the list, an arrow), never after a click.
class MessageListFocus : public QObject {
    Q_OBJECT
public:
    explicit MessageListFocus(MessageListView* view);

    // The focused entry's index, or -1.
    [[nodiscard]] int index() const;
    void setIndex(int index);
    [[nodiscard]] bool ringShown() const;

    // True when the key was one of the entry moves and was taken.
    bool handleKey(QKeyEvent* event);
    // Copies the focused entry's source text: the answer's Markdown, the question's text.
    bool copyFocused() const;
    void focusEntered(Qt::FocusReason reason);
    void pointerPressed(int index);
    // The entries changed: an entry that went away hands the focus to its neighbour.
    void entriesChanged();
    void paint(QPainter& painter) const;
    // Scrolls so that the entry is in view: all of it, or its top when it is taller.
    void scrollIntoView(int index);

signals:
    // The keyboard went to an entry while the list has the focus; a reader is told too.
    void entryFocused(int index);

private:
    void _moveTo(int index, bool keyboard);
    void _tellReader();
    void _tellReaderLater();

    MessageListView* _view;
    QString _id;         // the focused entry's message id
    int _lastIndex = -1; // where it was, for when it goes away
    bool _keyboard = false;
};

} // namespace kavex
