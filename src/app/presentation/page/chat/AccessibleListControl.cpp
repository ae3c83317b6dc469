// SPDX-License-Identifier: MIT
#include "presentation/page/chat/AccessibleListControl.h"

#include "presentation/page/chat/MessageListView.h"

#include <QHash>
#include <QSet>
#include <QWidget>

namespace kavex {
namespace {

// Presents the controls inside a message list's entries to screen readers as accessibility
// interfaces. AccessibleListControl::get() finds or creates one per list, entry id and ordinal,
// the ordinal being the position in the entry's controls, and records it in a registry shared by
// all lists. Before each lookup it drops the interfaces of entries that have left the list. An
// interface remembers the entry's id, not its index, so text, geometry, state and actions first
// search for the present index and answer empty or invalid when there is none.
struct Key {
    const MessageListView* view;
    QString entryId;
    int ordinal;
    bool operator==(const Key&) const = default;
};

// Mixes in the same three fields that operator== compares, so equal keys hash alike.
size_t qHash(const Key& key, size_t seed = 0) {
    return qHashMulti(seed, key.view, key.entryId, key.ordinal);
}

// Screen readers hold on to an interface by its id: one interface per control for as long
// as its entry is in its list.
QHash<Key, QAccessible::Id>& registry() {
    static QHash<Key, QAccessible::Id> ids;
    return ids;
}

// The list's generation when its controls were last checked against its entries.
QHash<const MessageListView*, quint64>& checkedAt() {
    static QHash<const MessageListView*, quint64> generations;
    return generations;
}

template <class Gone>
void forgetControls(const MessageListView* view, Gone gone) {
    // Deleting an interface destroys the object, so pointers obtained from get() must not be kept
    // across this. erase() already returns the next position, hence no increment in that branch.
    for (auto it = registry().begin(); it != registry().end();) {
        if (it.key().view == view && gone(it.key())) {
            QAccessible::deleteAccessibleInterface(it.value());
            it = registry().erase(it);
        } else {
            ++it;
        }
    }
}

// Switching chats with a reader running would otherwise keep every control it ever asked
// about; an entry still present keeps its controls, even those not shown right now.
void forgetControlsOfGoneEntries(MessageListView* view) {
    const auto checked = checkedAt().find(view);
    if (checked == checkedAt().end()) {
        checkedAt().insert(view, view->generation());
        // Connected once per list, on its first check. The pointer serves only as a key by then;
        // entries left behind could be mistaken for those of a later list at the same address.
        QObject::connect(view, &QObject::destroyed, [view] {
            forgetControls(view, [](const Key&) { return true; });
            checkedAt().remove(view);
        });
        // Nothing can be registered for this list yet, because get() comes through here before it
        // adds anything.
        return;
    }
    // An unchanged generation spares the walk over all entries on repeated queries.
    if (*checked == view->generation()) {
        return;
    }
    *checked = view->generation();
    QSet<QString> present;
    for (int i = 0; i < view->count(); ++i) {
        present.insert(view->item(i)->id());
    }
    forgetControls(view, [&present](const Key& key) { return !present.contains(key.entryId); });
}

} // namespace

// Returns null without a list, for an index with no entry and for an ordinal outside the entry's
// controls.
AccessibleListControl* AccessibleListControl::get(MessageListView* view, int index, int ordinal,
                                                  QAccessibleInterface* parent) {
    if (view == nullptr) {
        return nullptr;
    }
    forgetControlsOfGoneEntries(view);
    const MessageItem* entry = view->item(index);
    if (entry == nullptr || ordinal < 0 || ordinal >= view->controls(index).size()) {
        return nullptr;
    }
    const Key key{view, entry->id(), ordinal};
    // value() gives 0 for an unknown key, which stands for not registered.
    if (const QAccessible::Id id = registry().value(key); id != 0) {
        if (auto* found =
                static_cast<AccessibleListControl*>(QAccessible::accessibleInterface(id))) {
            // A reused control takes the parent passed now; without one it keeps the parent it
            // had.
            if (parent != nullptr) {
                found->_parent = QAccessible::uniqueId(parent);
            }
            return found;
        }
    }
    auto* control = new AccessibleListControl(view, entry->id(), ordinal, parent);
    // Registering hands the object to Qt's accessibility cache, which owns it from here on; only
    // the id is stored.
    registry().insert(key, QAccessible::registerAccessibleInterface(control));
    return control;
}

// The parent is held by id, not by pointer: once that interface is gone, the lookup yields null
// instead of a dangling pointer.
AccessibleListControl::AccessibleListControl(MessageListView* view, QString entryId, int ordinal,
                                             QAccessibleInterface* parent)
    : _view(view)
    , _entryId(std::move(entryId))
    , _ordinal(ordinal)
    , _parent(parent ? QAccessible::uniqueId(parent) : 0) {}

// Gives -1 when the list or the entry is gone, and also when the entry now has too few controls:
// ordinal 2 is no longer found once only two remain.
int AccessibleListControl::entryIndex() const {
    if (!_view) {
        return -1;
    }
    for (int i = _view->count() - 1; i >= 0; --i) {
        if (_view->item(i)->id() == _entryId) {
            return _ordinal < _view->controls(i).size() ? i : -1;
        }
    }
    return -1;
}

bool AccessibleListControl::isValid() const {
    return entryIndex() >= 0;
}

QWindow* AccessibleListControl::window() const {
    return _view && _view->window() ? _view->window()->windowHandle() : nullptr;
}

QAccessibleInterface* AccessibleListControl::parent() const {
    if (_parent != 0) {
        if (QAccessibleInterface* parent = QAccessible::accessibleInterface(_parent)) {
            return parent;
        }
    }
    QAccessibleInterface* list =
        _view ? QAccessible::queryAccessibleInterface(_view.data()) : nullptr;
    // Without a usable stored parent, the list's own interface is asked for the child at the
    // entry's index.
    return list ? list->child(entryIndex()) : nullptr;
}

QString AccessibleListControl::text(QAccessible::Text t) const {
    const int index = entryIndex();
    if (index < 0 || (t != QAccessible::Name && t != QAccessible::Description)) {
        return {};
    }
    return t == QAccessible::Name ? _view->controls(index)[_ordinal].name : QString();
}

QRect AccessibleListControl::rect() const {
    const int index = entryIndex();
    if (index < 0) {
        return {};
    }
    const QRectF local = _view->controlRect(index, _view->controls(index)[_ordinal]);
    // Accessibility rectangles are in screen coordinates, while the list reports them relative to
    // its viewport.
    return QRect(_view->viewport()->mapToGlobal(local.topLeft().toPoint()), local.size().toSize());
}

QAccessible::State AccessibleListControl::state() const {
    QAccessible::State state;
    const int index = entryIndex();
    if (index < 0) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    const auto [focusedIndex, focusedOrdinal] = _view->focusedControl();
    // The list widget holds the keyboard focus for its controls, so both the widget's focus and
    // the matching index and ordinal are needed.
    state.focused = _view->hasFocus() && focusedIndex == index && focusedOrdinal == _ordinal;
    const QRectF local = _view->controlRect(index, _view->controls(index)[_ordinal]);
    // A control scrolled out of view is offscreen only; in a hidden list it is invisible too.
    if (!_view->isVisible() || !QRectF(_view->viewport()->rect()).intersects(local)) {
        state.offscreen = true;
        state.invisible = !_view->isVisible();
    }
    return state;
}

void* AccessibleListControl::interface_cast(QAccessible::InterfaceType type) {
    // The cast matters: the caller gets a void pointer, which has to point at the action interface
    // base and not at the start of the object.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
}

QStringList AccessibleListControl::actionNames() const {
    return isValid() ? QStringList{pressAction()} : QStringList();
}

// The index is searched again at the moment of the press, so a control whose entry has moved
// presses the right one and a stale control does nothing.
void AccessibleListControl::doAction(const QString& actionName) {
    const int index = entryIndex();
    if (index >= 0 && actionName == pressAction()) {
        _view->pressControl(index, _view->controls(index)[_ordinal]);
    }
}

QStringList AccessibleListControl::keyBindingsForAction(const QString& actionName) const {
    return actionName == pressAction() ? QStringList{QStringLiteral("Return")} : QStringList();
}

void notifyListControlFocus(MessageListView* view, int index, int ordinal) {
    // With no accessibility client active, no interfaces are created just for moving the focus.
    if (!QAccessible::isActive()) {
        return;
    }
    // Announced as a child of its entry, where the reader finds it in the tree.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    QAccessibleInterface* entry = list ? list->child(index) : nullptr;
    if (AccessibleListControl* control = AccessibleListControl::get(view, index, ordinal, entry)) {
        QAccessibleEvent event(control, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace kavex
