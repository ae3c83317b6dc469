// SPDX-License-Identifier: MIT
#include "presentation/accessibility/AccessibleListViewport.h"

#include "presentation/accessibility/AccessibleListControl.h"
#include "presentation/page/chat/MessageListView.h"

namespace kavex {

// The interface is attached to the viewport widget, while the view is kept apart as the source of
// entries and controls. `view` is dereferenced here, so it must not be null.
AccessibleListViewport::AccessibleListViewport(MessageListView* view)
    : QAccessibleWidget(view->viewport(), QAccessible::Client)
    , _view(view) {}

// Flattens entries and their controls into one child index, rebuilt on each call. Entries with 2,
// 0 and 1 controls give (0,0), (0,1), (2,0), so child 2 is the first control of entry 2.
QList<std::pair<int, int>> AccessibleListViewport::_controls() const {
    QList<std::pair<int, int>> all;
    if (!_view) {
        return all;
    }
    for (int i = 0; i < _view->count(); ++i) {
        const qsizetype n = _view->controls(i).size();
        for (int k = 0; k < n; ++k) {
            all.append({i, k});
        }
    }
    return all;
}

int AccessibleListViewport::childCount() const {
    return int(_controls().size());
}

QAccessibleInterface* AccessibleListViewport::child(int index) const {
    const QList<std::pair<int, int>> all = _controls();
    if (index < 0 || index >= all.size()) {
        return nullptr;
    }
    // The override is const, but the control takes its parent as a non-const pointer.
    auto* self = const_cast<AccessibleListViewport*>(this);
    return AccessibleListControl::get(_view, all[index].first, all[index].second, self);
}

int AccessibleListViewport::indexOfChild(const QAccessibleInterface* child) const {
    const auto* control = dynamic_cast<const AccessibleListControl*>(child);
    // Entry and place repeat across views, so a control of another view could otherwise match a
    // pair here.
    if (control == nullptr || control->view() != _view) {
        return -1;
    }
    return int(_controls().indexOf(std::pair(control->entryIndex(), control->ordinal())));
}

// Tests rectangles in reading order, so the earlier control wins where two overlap.
QAccessibleInterface* AccessibleListViewport::childAt(int x, int y) const {
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface* control = child(i);
        if (control != nullptr && control->rect().contains(x, y)) {
            return control;
        }
    }
    return nullptr;
}

QAccessibleInterface* AccessibleListViewport::focusChild() const {
    if (!_view) {
        return nullptr;
    }
    const auto [index, ordinal] = _view->focusedControl();
    // A negative entry index means no control has the focus.
    return index >= 0 ? AccessibleListControl::get(_view, index, ordinal,
                                                   const_cast<AccessibleListViewport*>(this))
                      : nullptr;
}

} // namespace kavex
