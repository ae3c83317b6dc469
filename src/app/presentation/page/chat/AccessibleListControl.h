// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPointer>

namespace kavex {

class MessageListView;

// A control painted inside an entry of the conversation (MessageListControls.h) as a screen
// reader sees it: a button with a name, a press action and the keyboard's focus. It has no
// widget of its own; its entry's interface holds it as a child.
class AccessibleListControl
    : public QAccessibleInterface
    , public QAccessibleActionInterface {
public:
    // The one interface for a control, made and registered on first use; its parent is the
    // interface that lists it (its entry's when none is given).
    static AccessibleListControl* get(MessageListView* view, int index, int ordinal,
                                      QAccessibleInterface* parent = nullptr);

    [[nodiscard]] bool isValid() const override;
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override;
    [[nodiscard]] QAccessibleInterface* parent() const override;
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    [[nodiscard]] QRect rect() const override;
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Button; }
    [[nodiscard]] QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    [[nodiscard]] QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    [[nodiscard]] QStringList keyBindingsForAction(const QString& actionName) const override;

    [[nodiscard]] MessageListView* view() const { return _view; }
    // Where the control is now: its entry's index (-1 when the entry is gone) and place.
    [[nodiscard]] int entryIndex() const;
    [[nodiscard]] int ordinal() const { return _ordinal; }

private:
    AccessibleListControl(MessageListView* view, QString entryId, int ordinal,
                          QAccessibleInterface* parent);

    QPointer<MessageListView> _view;
    QString _entryId;
    int _ordinal;
    QAccessible::Id _parent = 0;
};

// Tells a screen reader that the keyboard moved onto a control inside the list.
void notifyListControlFocus(MessageListView* view, int index, int ordinal);

} // namespace kavex
