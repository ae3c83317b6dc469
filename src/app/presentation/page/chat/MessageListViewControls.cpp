// SPDX-License-Identifier: MIT
// The keyboard's way through the controls painted inside the entries. Kept apart from the
// list's layout and pointer handling; the list calls in from its events.
#include "presentation/page/chat/AccessibleListControl.h"
#include "presentation/page/chat/AiMessage.h"
#include "presentation/page/chat/ChatStyle.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/page/chat/UserMessage.h"

#include <QScrollBar>

namespace kavex {

using namespace chat_style;

// When item() gives null for the index the list is empty, so callers can compare an ordinal with
// its size without checking the index first.
QList<ListControl> MessageListView::controls(int index) const {
    const MessageItem* entry = item(index);
    return entry ? entryControls(*entry) : QList<ListControl>();
}

// A control's rect is measured from its entry's top left corner. With the entry at (16, -100) in
// the viewport, a control at (10, 40) lands at (26, -60), above the visible part.
QRectF MessageListView::controlRect(int index, const ListControl& control) const {
    const QRectF entry = itemRect(index);
    return control.rect.translated(entry.topLeft());
}

void MessageListView::pressControl(int index, const ListControl& control) {
    if (!item(index)) {
        return;
    }
    // The copy button of a code block is worked through the answer's content, which goes by
    // position, so the centre of the button stands in for the pointer. The kind check is what
    // makes the cast to AiMessage valid.
    if (control.kind == ItemControl::codeCopy) {
        if (MessageItem* entry = _items[size_t(index)].get();
            entry->kind() == MessageItem::Kind::answer) {
            static_cast<AiMessage*>(entry)->clickContent(control.rect.center());
        }
        return;
    }
    _activate(index, {control.kind, {}});
}

// The focus is stored as an entry id and an ordinal, and the index is looked up on each call, so
// it still fits after entries have shifted. An entry may have lost controls since: ordinal 2 with
// only two controls left gives the -1s.
std::pair<int, int> MessageListView::focusedControl() const {
    if (_focusedOrdinal < 0) {
        return {-1, -1};
    }
    for (int i = count() - 1; i >= 0; --i) {
        if (_items[size_t(i)]->id() == _focusedEntry) {
            return _focusedOrdinal < controls(i).size() ? std::pair(i, _focusedOrdinal)
                                                        : std::pair(-1, -1);
        }
    }
    return {-1, -1};
}

// Judged from the message alone, because the real controls are known only after layout. A needless
// true costs one layout, while a wrong false makes the keyboard skip the entry. The index is used
// on _messages as well as on the entries, so the two must stay in step.
bool MessageListView::_mayHoldControls(int index) const {
    const Message& message = _messages[index];
    if (message.fromUser) {
        return message.image.has_value() || message.imageUrl.has_value();
    }
    return index == count() - 1 || message.message.contains(QLatin1String("```")) ||
           message.message.contains(QLatin1String("~~~"));
}

// A null entry or a negative ordinal clears the focus. Setting the control that already has it
// returns early, without a repaint or a second notification.
void MessageListView::_setFocusedControl(int index, int ordinal) {
    const MessageItem* entry = item(index);
    const QString id = entry && ordinal >= 0 ? entry->id() : QString();
    const int place = entry ? ordinal : -1;
    if (id == _focusedEntry && place == _focusedOrdinal) {
        return;
    }
    _focusedEntry = id;
    _focusedOrdinal = place;
    viewport()->update();
    if (place >= 0) {
        notifyListControlFocus(this, index, place);
    }
}

bool MessageListView::_moveControlFocus(bool next, bool fromView) {
    const int scroll = verticalScrollBar()->value();
    auto [index, ordinal] = fromView ? std::pair(-1, -1) : focusedControl();
    if (index < 0) {
        // From the edge of the view: Tab starts at its top, Shift+Tab at its bottom.
        const qreal edge = next ? scroll : scroll + viewport()->height();
        index = next ? 0 : count() - 1;
        // Passes over entries that lie wholly outside the view on the starting side; one that only
        // touches the edge counts as outside.
        while (index >= 0 && index < count() &&
               (next ? _items[size_t(index)]->bottom() <= edge
                     : _items[size_t(index)]->top() >= edge)) {
            index += next ? 1 : -1;
        }
        // These two values mean "before the first control" and "after the last one" whatever the
        // entry holds, so the step below needs no special case.
        ordinal = next ? -1 : std::numeric_limits<int>::max();
    }
    for (; index >= 0 && index < count(); index += next ? 1 : -1) {
        if (!_mayHoldControls(index)) {
            ordinal = next ? -1 : std::numeric_limits<int>::max();
            continue;
        }
        // Layout has to come before controls() is asked, and it may move entries, which is why the
        // entry's top is read only afterwards.
        _layOutUnits(index, index);
        const QList<ListControl> found = controls(index);
        // With three controls, Tab from -1 gives 0, and Shift+Tab from the maximum gives min(max,
        // 3) - 1 = 2. Shift+Tab from 0 gives -1, so the loop goes on to the entry before.
        const int target = next ? ordinal + 1 : std::min<int>(ordinal, int(found.size())) - 1;
        if (target >= 0 && target < found.size()) {
            _setFocusedControl(index, target);
            // Brought into view, with a little room around it.
            const QRectF rect = found[target].rect.translated(0, _items[size_t(index)]->top());
            QScrollBar* bar = verticalScrollBar();
            // Compared in content coordinates. In a view 600 high, a control ending at 750.2
            // scrolls to 751 - 600 plus the padding; the bar itself keeps the value within its
            // range.
            if (rect.top() < bar->value()) {
                bar->setValue(int(rect.top()) - kListPadding);
            } else if (rect.bottom() > bar->value() + viewport()->height()) {
                bar->setValue(int(std::ceil(rect.bottom())) - viewport()->height() + kListPadding);
            }
            return true;
        }
        ordinal = next ? -1 : std::numeric_limits<int>::max();
    }
    return false;
}

bool MessageListView::focusNextPrevChild(bool next) {
    if (hasFocus() && _moveControlFocus(next, false)) {
        return true;
    }
    // Cleared before the focus moves on, so that no control stays marked once Tab has run past the
    // last one.
    _setFocusedControl(-1, -1);
    return QAbstractScrollArea::focusNextPrevChild(next);
}

} // namespace kavex
