// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>
#include <QPointer>

namespace kavex {

class MessageListView;

// The conversation's viewport as a screen reader sees it: the controls painted inside the
// entries (AccessibleListControl), in reading order.
class AccessibleListViewport : public QAccessibleWidget {
public:
    explicit AccessibleListViewport(MessageListView* view);

    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;
    [[nodiscard]] QAccessibleInterface* focusChild() const override;

private:
    // Every control as (entry, place), in reading order.
    [[nodiscard]] QList<std::pair<int, int>> _controls() const;

    QPointer<MessageListView> _view;
};

} // namespace kavex
