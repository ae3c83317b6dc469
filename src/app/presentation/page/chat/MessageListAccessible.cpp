// SPDX-License-Identifier: MIT
#include "presentation/page/chat/MessageListAccessible.h"

#include "presentation/page/chat/MessageEntryAccessible.h"
#include "presentation/page/chat/MessageListFocus.h"
#include "presentation/page/chat/MessageListView.h"

#include <QSet>

namespace kavex {

namespace {

// More new entries than this at once (a chat opened): the reader reads the list anew
// instead of hearing of each.
constexpr qsizetype kToldNewEntries = 16;

// Presents the message list to screen readers as a list with one child object per entry. The
// factory makes the list's interface; child() then makes entry objects on demand and keeps their
// Qt ids in _children under the message id. The view's generation number tells when the entries
// were replaced, and _forgetGone() uses it to drop objects whose message is gone. entriesChanged()
// does that first and then announces the new entries.
QAccessibleInterface* makeListInterface(const QString&, QObject* object) {
    if (auto* view = qobject_cast<MessageListView*>(object)) {
        return new MessageListAccessible(view);
    }
    return nullptr;
}

} // namespace

MessageListAccessible::MessageListAccessible(MessageListView* view)
    : QAccessibleWidget(view, QAccessible::List)
    , _generation(view->generation()) {}

// The entry objects are registered with Qt's accessibility cache, which owns them; they have to be
// released through it by id, not deleted directly.
MessageListAccessible::~MessageListAccessible() {
    for (const QAccessible::Id id : std::as_const(_children)) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

void MessageListAccessible::install() {
    // The static local runs the lambda on the first call only, so repeated calls do not add the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(makeListInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

MessageListView* MessageListAccessible::_view() const {
    return static_cast<MessageListView*>(widget());
}

void MessageListAccessible::_forgetGone(bool tell) const {
    if (_generation == _view()->generation()) {
        return;
    }
    // Stored before any event goes out: a reader may call child() in response, and that nested
    // _forgetGone() must return at once instead of walking _children inside this loop.
    _generation = _view()->generation();
    QSet<QString> present;
    for (int i = 0; i < _view()->count(); ++i) {
        present.insert(_view()->item(i)->id());
    }
    for (auto it = _children.begin(); it != _children.end();) {
        QAccessibleInterface* entry = QAccessible::accessibleInterface(*it);
        // An id whose interface Qt has already dropped is removed too, even if its message is
        // still present; child() makes a new object when next asked.
        if (present.contains(it.key()) && entry) {
            ++it;
            continue;
        }
        if (entry && tell) {
            // Still valid while it is reported gone, so that the reader can place it.
            auto* leaving = static_cast<MessageEntryAccessible*>(entry);
            leaving->setLeaving(true);
            QAccessibleEvent gone(entry, QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&gone);
            leaving->setLeaving(false);
        }
        QAccessible::deleteAccessibleInterface(*it);
        it = _children.erase(it);
    }
}

void MessageListAccessible::entriesChanged(const QList<int>& added) {
    _forgetGone(true);
    // Departures have been told by now in any case. Sixteen new entries are still announced one by
    // one, seventeen are not.
    if (added.size() > kToldNewEntries) {
        return;
    }
    for (const int i : added) {
        if (QAccessibleInterface* entry = child(i)) {
            QAccessibleEvent made(entry, QAccessible::ObjectCreated);
            QAccessible::updateAccessibility(&made);
        }
    }
}

int MessageListAccessible::childCount() const {
    return _view()->count();
}

QAccessibleInterface* MessageListAccessible::child(int index) const {
    const MessageItem* entry = _view()->item(index);
    if (!entry) {
        return nullptr;
    }
    // Here a reader is asking, so objects of gone entries are dropped without events. This comes
    // before the lookup so that the hash holds current entries only.
    _forgetGone(false);
    if (const auto found = _children.constFind(entry->id()); found != _children.cend()) {
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(*found)) {
            return known;
        }
    }
    // An entry is no QObject, so Qt cannot find its interface by object; registering it gives the
    // id by which it is kept and later released.
    auto* made = new MessageEntryAccessible(_view(), entry->id());
    _children.insert(entry->id(), QAccessible::registerAccessibleInterface(made));
    return made;
}

int MessageListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // The message id alone is not enough: an object from another list could carry the same one.
    // The Qt id must match the object kept here, or the answer is -1.
    if (const auto* entry = dynamic_cast<const MessageEntryAccessible*>(child);
        entry && _children.value(entry->id()) ==
                     QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child))) {
        return entry->index();
    }
    return -1;
}

QAccessibleInterface* MessageListAccessible::childAt(int x, int y) const {
    const QPoint local = _view()->viewport()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < _view()->count(); ++i) {
        if (_view()->itemRect(i).contains(local)) {
            return child(i);
        }
    }
    return nullptr;
}

// Without keyboard focus on the list no entry counts as focused, even though the remembered one
// stays.
QAccessibleInterface* MessageListAccessible::focusChild() const {
    const int focused = _view()->entryFocus().index();
    return _view()->hasFocus() && focused >= 0 ? child(focused) : nullptr;
}

} // namespace kavex
