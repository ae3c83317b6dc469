// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

#include <functional>

namespace kavex {

// What a screen reader learns of one of our painted controls and how it works it: the
// role, the name it reads, the press (and context-menu) action, and states beyond those
// the widget itself shows (focus, visibility, enabled).
class AccessibleControl : public QAccessibleWidget {
public:
    struct Behaviour {
        QAccessible::Role role = QAccessible::Button;
        std::function<QString()> name;  // the widget's accessible name when absent
        std::function<bool()> canPress; // always when absent, if press is given
        std::function<void()> press;    // no press action when absent
        std::function<void()> showMenu; // no menu action when absent
        std::function<void(QAccessible::State&)> adjustState;
        // The child widgets only draw the control's face: a reader sees one control.
        bool leaf = false;
    };

    AccessibleControl(QWidget* widget, Behaviour behaviour);

    [[nodiscard]] QAccessible::Role role() const override;
    [[nodiscard]] QString text(QAccessible::Text t) const override;
    [[nodiscard]] QAccessible::State state() const override;
    [[nodiscard]] QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    [[nodiscard]] QStringList keyBindingsForAction(const QString& actionName) const override;
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;

private:
    [[nodiscard]] bool _pressable() const;

    Behaviour _behaviour;
};

} // namespace kavex
