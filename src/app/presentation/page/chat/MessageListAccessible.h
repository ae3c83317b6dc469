// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QSet>

namespace kavex {

class MessageListView;

// The conversation for a screen reader: a list named "Сообщения" whose children are the
// entries, in order, as text objects (MessageEntryAccessible). An entry's object is made
// on first ask and kept under its message id; objects of entries that went away are let
// go, so a reader never reaches a dangling one.
class MessageListAccessible : public QAccessibleWidget {
public:
    explicit MessageListAccessible(MessageListView* view);
    ~MessageListAccessible() override;

    // Makes Qt build this interface for every MessageListView; once per process.
    static void install();

    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;
    [[nodiscard]] QAccessibleInterface* focusChild() const override;

    // The entries were handed over anew, those at added being new: objects of entries that
    // went away are let go at once and the reader hears of entries that left and came, so
    // that it does not keep a stale picture of the list.
    void entriesChanged(const QList<int>& added);

private:
    [[nodiscard]] MessageListView* _view() const;
    // Lets go of the objects of entries no longer in the list, each told first when asked.
    void _forgetGone(bool tell) const;

    mutable QHash<QString, QAccessible::Id> _children; // by message id
    mutable quint64 _generation = 0;                   // of the entries they were made for
};

} // namespace kavex
