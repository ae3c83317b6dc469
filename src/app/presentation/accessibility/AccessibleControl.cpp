// SPDX-License-Identifier: MIT
#include "presentation/accessibility/AccessibleControl.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace kavex {

// Presents a widget to assistive technology as the control its behaviour describes, through
// callbacks that may be left unset; what they do not cover falls back to QAccessibleWidget. Naming
// the press action, listing its keys and running it all go through one shared test, so the three
// agree on whether it can be pressed.
AccessibleControl::AccessibleControl(QWidget* widget, Behaviour behaviour)
    : QAccessibleWidget(widget, behaviour.role)
    , _behaviour(std::move(behaviour)) {}

QAccessible::Role AccessibleControl::role() const {
    return _behaviour.role;
}

QString AccessibleControl::text(QAccessible::Text t) const {
    if (t == QAccessible::Name && _behaviour.name) {
        return _behaviour.name();
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State AccessibleControl::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // Faded out to nothing is off screen for a reader too.
    if (const auto* fade = qobject_cast<QGraphicsOpacityEffect*>(widget()->graphicsEffect());
        fade != nullptr && fade->isEnabled() && fade->opacity() <= 0.0) {
        // An opacity of zero does not hide the widget for Qt, so the base state would still call
        // it visible.
        state.invisible = true;
        state.focusable = false;
    }
    // Runs last, so the callback can overrule everything set above.
    if (_behaviour.adjustState) {
        _behaviour.adjustState(state);
    }
    return state;
}

bool AccessibleControl::_pressable() const {
    // Without canPress a press is possible whenever there is a press callback; with it, the answer
    // is asked anew each time.
    return _behaviour.press && (!_behaviour.canPress || _behaviour.canPress());
}

QStringList AccessibleControl::actionNames() const {
    QStringList names;
    if (_pressable()) {
        names << pressAction();
    }
    if (_behaviour.showMenu) {
        names << showMenuAction();
    }
    return names + QAccessibleWidget::actionNames();
}

void AccessibleControl::doAction(const QString& actionName) {
    // A reader may still hold an action name from before the widget was disabled.
    if (!widget()->isEnabled()) {
        return;
    }
    if (actionName == pressAction() && _pressable()) {
        _behaviour.press();
    } else if (actionName == showMenuAction() && _behaviour.showMenu) {
        _behaviour.showMenu();
    } else {
        // A press that canPress refuses ends up here too.
        QAccessibleWidget::doAction(actionName);
    }
}

QStringList AccessibleControl::keyBindingsForAction(const QString& actionName) const {
    if (actionName == pressAction() && _pressable()) {
        // These names only tell the reader which keys to announce; the widget has to handle the
        // keys itself.
        return {QStringLiteral("Return"), QStringLiteral("Space")};
    }
    if (actionName == showMenuAction() && _behaviour.showMenu) {
        return {QStringLiteral("Menu"), QStringLiteral("Shift+F10")};
    }
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

// The four child queries must agree: a leaf reports no children, no child by index or position,
// and -1 for any index, so a reader takes it as one control and does not walk its inner widgets.
int AccessibleControl::childCount() const {
    return _behaviour.leaf ? 0 : QAccessibleWidget::childCount();
}

QAccessibleInterface* AccessibleControl::child(int index) const {
    return _behaviour.leaf ? nullptr : QAccessibleWidget::child(index);
}

int AccessibleControl::indexOfChild(const QAccessibleInterface* child) const {
    return _behaviour.leaf ? -1 : QAccessibleWidget::indexOfChild(child);
}

QAccessibleInterface* AccessibleControl::childAt(int x, int y) const {
    return _behaviour.leaf ? nullptr : QAccessibleWidget::childAt(x, y);
}

} // namespace kavex
