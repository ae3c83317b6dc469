// SPDX-License-Identifier: MIT
#include "presentation/page/chat/MessageEntryAccessible.h"

#include "presentation/page/chat/AccessibleListControl.h"
#include "presentation/page/chat/MessageEntryText.h"
#include "presentation/page/chat/MessageListFocus.h"
#include "presentation/page/chat/MessageListSpeech.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/page/chat/UserMessage.h"

#include <QWindow>

namespace kavex {

// Answers a screen reader's questions about one message by looking it up in the list by id. Each
// query goes through index(), which gives -1 once the message or the list is gone, and the answers
// then fall back to empty values. Text queries, whole or by offset, share _readingText(), so their
// offsets refer to the same string. The list's own interface brackets its farewell event with
// setLeaving(), which keeps the object valid for that moment.
MessageEntryAccessible::MessageEntryAccessible(MessageListView* view, QString id)
    : _view(view)
    , _id(std::move(id)) {}

// The hint counts only after its id has been compared. If the hint is 3 and two entries were
// inserted above, item 3 has another id, the scan finds the entry at 5 and the hint becomes 5. A
// failed scan leaves the hint as it was, and the next call checks it again.
int MessageEntryAccessible::index() const {
    if (!_view) {
        return -1;
    }
    // A reader asks every entry for its state, text and place: no scan of the whole list
    // each time while the entry stays where it was.
    if (const MessageItem* hinted = _view->item(_hint); hinted && hinted->id() == _id) {
        return _hint;
    }
    for (int i = 0; i < _view->count(); ++i) {
        if (_view->item(i)->id() == _id) {
            _hint = i;
            return i;
        }
    }
    return -1;
}

// During the farewell event the id is no longer in the list and index() is -1, so the leaving flag
// alone keeps the object valid, provided the list itself still exists.
bool MessageEntryAccessible::isValid() const {
    return (_leaving && _view) || index() >= 0;
}

QWindow* MessageEntryAccessible::window() const {
    return _view ? _view->window()->windowHandle() : nullptr;
}

QAccessibleInterface* MessageEntryAccessible::parent() const {
    return _view ? QAccessible::queryAccessibleInterface(_view.data()) : nullptr;
}

int MessageEntryAccessible::childCount() const {
    const int i = index();
    return i >= 0 ? int(_view->controls(i).size()) : 0;
}

QAccessibleInterface* MessageEntryAccessible::child(int ordinal) const {
    const int i = index();
    return i >= 0 ? AccessibleListControl::get(_view, i, ordinal,
                                               const_cast<MessageEntryAccessible*>(this))
                  : nullptr;
}

int MessageEntryAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* control = dynamic_cast<const AccessibleListControl*>(child);
    // Both indexes are -1 when the control's entry and this one are gone; without the extra range
    // test they would match.
    return control && control->view() == _view && control->entryIndex() == index() &&
                   control->entryIndex() >= 0
               ? control->ordinal()
               : -1;
}

QAccessibleInterface* MessageEntryAccessible::childAt(int x, int y) const {
    for (int n = 0; n < childCount(); ++n) {
        if (QAccessibleInterface* control = child(n); control && control->rect().contains(x, y)) {
            return control;
        }
    }
    return nullptr;
}

QString MessageEntryAccessible::_readingText() const {
    const int i = index();
    return i >= 0 ? _view->speech().readingText(i) : QString();
}

QString MessageEntryAccessible::text(QAccessible::Text t) const {
    const MessageItem* entry = _view ? _view->item(index()) : nullptr;
    if (!entry) {
        return {};
    }
    switch (t) {
    case QAccessible::Name:
        return entryName(*entry);
    case QAccessible::Description:
        if (const auto* question = asQuestion(entry);
            question && (question->message().image || question->message().imageUrl)) {
            return QStringLiteral("С картинкой");
        }
        return {};
    case QAccessible::Value:
        return _readingText();
    default:
        return {};
    }
}

QRect MessageEntryAccessible::rect() const {
    const int i = index();
    if (i < 0) {
        return {};
    }
    // Rounds outwards to whole pixels, so fractional edges stay covered: a top of 10.4 and a
    // bottom of 20.6 become 10 and 21.
    const QRect local = _view->itemRect(i).toAlignedRect();
    return QRect(_view->viewport()->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State MessageEntryAccessible::state() const {
    QAccessible::State state;
    const int i = index();
    if (i < 0) {
        state.invalid = true;
        return state;
    }
    state.readOnly = true;
    state.multiLine = true;
    state.focusable = true;
    state.focused = _view->hasFocus() && _view->entryFocus().index() == i;
    const QRectF rect = _view->itemRect(i);
    state.offscreen = rect.bottom() < 0 || rect.top() > _view->viewport()->height();
    // Only the last entry can be busy, and not while it is a question: the answer has no entry of
    // its own then.
    state.busy = _view->inProgress() && i == _view->count() - 1 && !asQuestion(_view->item(i));
    return state;
}

// The result is a void pointer, so the cast must pick the text base explicitly; a plain this would
// point at the start of the object, not at its second base.
void* MessageEntryAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                              : nullptr;
}

void MessageEntryAccessible::selection(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

QString MessageEntryAccessible::text(int startOffset, int endOffset) const {
    const QString all = _readingText();
    const int from = std::clamp(startOffset, 0, int(all.size()));
    // A negative end means up to the end of the text, and an end before the start gives an empty
    // string. With five characters, (3, -1) reads the last two and (4, 2) reads none.
    const int to = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, from, int(all.size()));
    return all.mid(from, to - from);
}

int MessageEntryAccessible::characterCount() const {
    return int(_readingText().size());
}

// The offsets are ignored: the entry as a whole is brought into view.
void MessageEntryAccessible::scrollToSubstring(int, int) {
    if (const int i = index(); i >= 0) {
        _view->entryFocus().scrollIntoView(i);
    }
}

// Reports the text as a single run without attributes. The end never falls below the offset asked
// about, even when that lies past the text.
QString MessageEntryAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = std::max(offset, characterCount());
    return {};
}

} // namespace kavex
