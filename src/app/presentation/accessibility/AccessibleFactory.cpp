// SPDX-License-Identifier: MIT
#include "presentation/accessibility/AccessibleFactory.h"

#include "presentation/accessibility/AccessibleControl.h"
#include "presentation/notifications/FeedbackNotificationProvider.h"
#include "presentation/notifications/FeedbackToast.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/page/dialogs/BaseDialog.h"
#include "presentation/page/dialogs/ImageViewerDialog.h"
#include "presentation/page/dialogs/MacosBaseDialog.h"
#include "presentation/page/drawer/DrawerToggle.h"
#include "presentation/page/history/ChatItem.h"
#include "presentation/page/model_switcher/GptModelSwitcher.h"
#include "presentation/page/model_switcher/MacosModelSwitcherOverlay.h"
#include "presentation/page/model_switcher/ModelSwitchItem.h"
#include "presentation/page/settings/TapArea.h"
#include "presentation/router/RouteStack.h"
#include "presentation/shared/HoverButton.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace kavex {
namespace {

using Behaviour = AccessibleControl::Behaviour;

// A press that reaches a widget that may be gone by the time a reader calls it.
template <class W, class F>
std::function<void()> pressing(W* widget, F run) {
    // The lambda holds a QPointer, which turns null once the widget is destroyed, so a late call
    // does nothing instead of following a dangling pointer. `run` is captured by copy because the
    // returned function outlives this call.
    return [guard = QPointer<W>(widget), run] {
        if (guard) {
            run(guard.data());
        }
    };
}

// Goes through click(), so a press from a reader emits the same signals as a mouse click and a
// disabled button ignores it. The name is left empty, which falls back to the widget's accessible
// name, and the leaf flag hides child widgets that only paint the face.
Behaviour buttonLike(QAbstractButton* button, QAccessible::Role role) {
    return {role, {}, {}, pressing(button, [](QAbstractButton* b) { b->click(); }), {}, {}, true};
}

// Falls back to the card's own accessible name when there is no stack or the stack has no top
// page. A page that exists but has no name still wins, and the result is then empty.
QString dialogTitle(const MacosBaseDialog* card) {
    // The card shows the top page of its innermost stack: that page's title is the card's.
    RouteStack* stack = card->findChild<RouteStack*>();
    // Descends until a stack has no active child. With an outer stack whose active child is an
    // inner one, the loop ends on the inner stack, and its top page gives the title. The null test
    // covers a card without any stack.
    while (stack != nullptr && stack->activeChildStack() != nullptr) {
        stack = stack->activeChildStack();
    }
    QWidget* page = stack != nullptr ? stack->topPage() : nullptr;
    return page != nullptr ? page->accessibleName() : card->accessibleName();
}

// The casts run from top to bottom and the first match wins, so a class must be tested before any
// base class that is also listed here. Each branch returns a new interface configured only through
// its Behaviour; an unrecognised object gets null.
QAccessibleInterface* makeInterface(QObject* object) {
    // Tappability is read once, while the interface is being made, and settles both role and
    // press. An area that is not tappable becomes static text with an empty function, which means
    // no press action is offered.
    if (auto* area = qobject_cast<TapArea*>(object)) {
        return new AccessibleControl(
            area, {area->isTappable() ? QAccessible::Button : QAccessible::StaticText,
                   {},
                   {},
                   area->isTappable() ? pressing(area, [](TapArea* a) { a->tap(); })
                                      : std::function<void()>(),
                   {},
                   {},
                   true});
    }
    if (auto* row = qobject_cast<ChatItem*>(object)) {
        // Unlike the button-like controls, a row has a menu action beside its press, and its leaf
        // flag keeps the default false.
        Behaviour behaviour{QAccessible::ListItem,
                            {},
                            {},
                            pressing(row, [](ChatItem* r) { r->activate(); }),
                            pressing(row, [](ChatItem* r) { r->openContextMenu(); }),
                            [guard = QPointer<ChatItem>(row)](QAccessible::State& state) {
                                // Runs when the state is asked for, not when the interface is
                                // made, so the selection reported is the current one. A row
                                // already destroyed reads as not selected.
                                state.selectable = true;
                                state.selected = guard && guard->isSelected();
                            }};
        return new AccessibleControl(row, std::move(behaviour));
    }
    if (auto* toggle = qobject_cast<DrawerToggle*>(object)) {
        Behaviour behaviour{QAccessible::Button,
                            {},
                            {},
                            pressing(toggle, [](DrawerToggle* t) { t->trigger(); }),
                            {},
                            [guard = QPointer<DrawerToggle>(toggle)](QAccessible::State& state) {
                                // For a living toggle exactly one of expanded and collapsed is
                                // true. Both test the guard, so a destroyed one reports neither.
                                state.expandable = true;
                                state.expanded = guard && guard->isExpanded();
                                state.collapsed = guard && !guard->isExpanded();
                            }};
        return new AccessibleControl(toggle, std::move(behaviour));
    }
    if (auto* item = qobject_cast<ModelSwitchItem*>(object)) {
        return new AccessibleControl(item, buttonLike(item, QAccessible::MenuItem));
    }
    if (auto* pill = qobject_cast<GptModelSwitcher*>(object)) {
        Behaviour behaviour = buttonLike(pill, QAccessible::ButtonMenu);
        // Replaces the empty name from buttonLike with one computed at each query, so it can
        // follow changes in the pill.
        behaviour.name = [guard = QPointer<GptModelSwitcher>(pill)] {
            return guard ? guard->spokenName() : QString();
        };
        behaviour.adjustState = [guard = QPointer<GptModelSwitcher>(pill)](QAccessible::State& s) {
            s.hasPopup = true;
            s.expandable = true;
            s.expanded = guard && guard->isPanelShown();
            s.collapsed = guard && !guard->isPanelShown();
        };
        return new AccessibleControl(pill, std::move(behaviour));
    }
    if (auto* panel = qobject_cast<MacosModelSwitcherOverlay*>(object)) {
        // Role only: the panel itself has no press, and as it is not a leaf, its child widgets are
        // not hidden from the reader.
        return new AccessibleControl(panel, {QAccessible::PopupMenu, {}, {}, {}, {}, {}});
    }
    // Stays below the more specific button types, so that one deriving from HoverButton would
    // still get its own role.
    if (auto* button = qobject_cast<HoverButton*>(object)) {
        return new AccessibleControl(button, buttonLike(button, QAccessible::Button));
    }
    if (auto* toast = qobject_cast<FeedbackToast*>(object)) {
        // An alert either way: a confirmation is spoken as readily as an error. Pressed, it
        // goes as a swipe sends it away, for a reader who has heard it.
        return new AccessibleControl(toast,
                                     {QAccessible::AlertMessage,
                                      {},
                                      {},
                                      pressing(toast,
                                               [](FeedbackToast* t) {
                                                   // The layer is looked up at the moment of the press;
                                                   // when none is found, the press does nothing.
                                                   if (FeedbackNotificationProvider* layer =
                                                           FeedbackNotificationProvider::of(t)) {
                                                       layer->dismiss();
                                                   }
                                               }),
                                      {},
                                      {}});
    }
    if (auto* dialog = qobject_cast<BaseDialog*>(object)) {
        return new AccessibleControl(dialog, {QAccessible::Dialog, {}, {}, {}, {}, {}});
    }
    if (auto* card = qobject_cast<MacosBaseDialog*>(object)) {
        Behaviour behaviour{QAccessible::Dialog, {}, {}, {}, {}, {}};
        // Computed at each query, because the top page, and with it the title, can change while
        // the card is open.
        behaviour.name = [guard = QPointer<MacosBaseDialog>(card)] {
            return guard ? dialogTitle(guard) : QString();
        };
        return new AccessibleControl(card, std::move(behaviour));
    }
    if (auto* viewer = qobject_cast<ImageViewerDialog*>(object)) {
        // The viewer closes on Esc or a click anywhere; pressing it does the same.
        return new AccessibleControl(viewer, {QAccessible::Dialog,
                                              {},
                                              {},
                                              pressing(viewer,
                                                       [](ImageViewerDialog* v) {
                                                           // The event can live on the stack because sendEvent
                                                           // delivers it before returning and does not take
                                                           // ownership, as postEvent would.
                                                           QKeyEvent escape(QEvent::KeyPress,
                                                                            Qt::Key_Escape,
                                                                            Qt::NoModifier);
                                                           QCoreApplication::sendEvent(v, &escape);
                                                       }),
                                              {},
                                              {}});
    }
    // Null tells Qt that this factory has no interface for the object, so it goes on looking
    // elsewhere.
    return nullptr;
}

// The class name is ignored because qobject_cast in makeInterface also recognises subclasses.
QAccessibleInterface* factory(const QString& /*className*/, QObject* object) {
    return makeInterface(object);
}

} // namespace

// Qt keeps the interface it has made for an object, so this should run before the widgets are
// first queried.
void installAccessibleFactory() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(&factory);
    }
}

} // namespace kavex
