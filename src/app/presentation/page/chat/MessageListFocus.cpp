// SPDX-License-Identifier: MIT
#include "presentation/page/chat/MessageListFocus.h"

#include "presentation/page/chat/ChatStyle.h"
#include "presentation/page/chat/MessageEntryText.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/page/chat/UserMessage.h"
#include "presentation/shared/FocusRing.h"
#include "presentation/theme/AppTheme.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace kavex {

using namespace chat_style;

namespace {

// Keeps track of which entry of the conversation has the focus, moves it by key or pointer, paints
// its ring and tells the screen reader. The entry is remembered by message id, with its last index
// kept beside it for when the message disappears. Key moves go through _moveTo(), which scrolls
// and reports; a pointer press only remembers the entry and hides the ring. The list has to call
// entriesChanged() after its entries are replaced, so that both values are brought up to date.
constexpr double kAnswerRingRadius = 8.0;
constexpr double kRingOutset = 4.0; // the ring stands off the entry's painting

} // namespace

MessageListFocus::MessageListFocus(MessageListView* view)
    : QObject(view)
    , _view(view) {}

int MessageListFocus::index() const {
    // An empty id means that no entry has been focused yet, or that the list became empty.
    if (_id.isEmpty()) {
        return -1;
    }
    for (int i = 0; i < _view->count(); ++i) {
        if (_view->item(i)->id() == _id) {
            return i;
        }
    }
    return -1;
}

void MessageListFocus::setIndex(int index) {
    _moveTo(index, true);
}

bool MessageListFocus::ringShown() const {
    return _keyboard && _view->hasFocus() && index() >= 0;
}

bool MessageListFocus::handleKey(QKeyEvent* event) {
    // A combination with Ctrl, Shift or Alt is left to other handlers. The keypad flag is let
    // through because arrows on the numeric keypad carry it.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        return false;
    }
    const int count = _view->count();
    if (count == 0) {
        return false;
    }
    const int current = index();
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Up:
        // With nothing focused, Up and Down both start at the last entry. Otherwise the move stops
        // at the ends: Up on entry 0 stays at 0, and the key still counts as handled.
        target = current < 0 ? count - 1 : std::max(0, current - 1);
        break;
    case Qt::Key_Down:
        target = current < 0 ? count - 1 : std::min(count - 1, current + 1);
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        break;
    default:
        return false;
    }
    _moveTo(target, true);
    event->accept();
    return true;
}

bool MessageListFocus::copyFocused() const {
    const MessageItem* entry = _view->item(index());
    if (!entry) {
        return false;
    }
    QGuiApplication::clipboard()->setText(entrySourceText(*entry));
    return true;
}

void MessageListFocus::focusEntered(Qt::FocusReason reason) {
    // Focus that came in some other way leaves the ring and the remembered entry as they were.
    if (!isKeyboardFocusReason(reason)) {
        return;
    }
    _keyboard = true;
    // Coming in from the keyboard lands on the latest entry, where the conversation goes on.
    if (index() < 0 && _view->count() > 0) {
        const MessageItem* last = _view->item(_view->count() - 1);
        _id = last->id();
        _lastIndex = _view->count() - 1;
    }
    if (index() >= 0) {
        scrollIntoView(index());
        _tellReaderLater();
    }
    _view->viewport()->update();
}

void MessageListFocus::pointerPressed(int index) {
    // A repaint is needed only if the ring could have been visible. The pressed entry is
    // remembered all the same, so the arrow keys go on from it.
    const bool repaint = _keyboard;
    _keyboard = false;
    if (const MessageItem* entry = _view->item(index)) {
        _id = entry->id();
        _lastIndex = index;
    }
    if (repaint) {
        _view->viewport()->update();
    }
}

void MessageListFocus::entriesChanged() {
    if (_id.isEmpty()) {
        return;
    }
    const int now = index();
    if (now >= 0) {
        _lastIndex = now;
        return;
    }
    // The focused entry went away: its place goes to the entry there now, if any.
    if (_view->count() == 0) {
        _id.clear();
        _lastIndex = -1;
        return;
    }
    // Removing entry 3 hands the focus to the one that moved up into place 3; removing the last of
    // eight turns 7 into 6. The keyboard flag is passed on unchanged, so after a pointer press the
    // list does not scroll.
    _moveTo(std::clamp(_lastIndex, 0, _view->count() - 1), _keyboard);
}

void MessageListFocus::paint(QPainter& painter) const {
    if (!ringShown()) {
        return;
    }
    const int i = index();
    const MessageItem* entry = _view->item(i);
    // The entry's rectangle includes the spacing below it, which the ring must not enclose. A
    // question is ringed around its bubble instead, since that is narrower than the entry's row.
    QRectF ring = _view->itemRect(i).adjusted(0, 0, 0, -kEntrySpacing);
    double radius = kAnswerRingRadius;
    if (const auto* bubble = asQuestion(entry)) {
        ring = bubble->bubbleRect().translated(_view->itemRect(i).topLeft());
        radius = kUserBubbleRadius;
    }
    // The radius passed below grows by the same outset, which keeps the ring's corners parallel to
    // those it surrounds.
    ring.adjust(-kRingOutset, -kRingOutset, kRingOutset, kRingOutset);
    paintFocusRing(painter, ring, radius + kRingOutset, AppTheme::colorsOf(_view).systemInfo500);
}

void MessageListFocus::_moveTo(int index, bool keyboard) {
    const MessageItem* entry = _view->item(index);
    if (!entry) {
        return;
    }
    // Taken before the id is overwritten. Pressing Up again on the first entry still scrolls to
    // it, but the reader does not hear it twice.
    const bool moved = entry->id() != _id;
    _id = entry->id();
    _lastIndex = index;
    _keyboard = keyboard;
    if (keyboard) {
        scrollIntoView(index);
    }
    if (moved) {
        _tellReader();
    }
    _view->viewport()->update();
}

void MessageListFocus::scrollIntoView(int index) {
    // Entries out of view may have guessed heights that turn into layouts as they come
    // near: a second look finds them where they ended up.
    for (int round = 0; round < 2; ++round) {
        const QRectF rect = _view->itemRect(index).adjusted(0, -kRingOutset, 0, kRingOutset);
        QScrollBar* bar = _view->verticalScrollBar();
        const int height = _view->viewport()->height();
        int target = bar->value();
        // Rectangles are relative to the viewport, so the distance is added to the bar's value. An
        // entry that is too tall is aligned by its top, where reading starts. Otherwise it moves
        // just far enough: with the bar at 200, a height of 600 and a bottom of 700, the target is
        // 300.
        if (rect.top() < 0 || rect.height() > height) {
            target += int(std::floor(rect.top()));
        } else if (rect.bottom() > height) {
            target += int(std::ceil(rect.bottom())) - height;
        }
        // The first and the last entry bring the list's padding along.
        if (index == 0 && target < bar->value()) {
            target = 0;
        } else if (index == _view->count() - 1 && target > bar->value()) {
            target = bar->maximum();
        }
        // Nothing is left to scroll, so the second round is skipped and the bar is not touched.
        if (target == bar->value()) {
            return;
        }
        bar->setValue(target);
    }
}

void MessageListFocus::_tellReaderLater() {
    // The list's own focus news goes out after its focus-in event; the entry's comes after
    // it, or the reader would stop at the list.
    QMetaObject::invokeMethod(this, &MessageListFocus::_tellReader, Qt::QueuedConnection);
}

void MessageListFocus::_tellReader() {
    // The queued call may arrive after the focus has moved on; announcing the entry then would
    // pull the reader back.
    if (!_view->hasFocus()) {
        return;
    }
    // Emitted before the accessibility check, so listeners hear of the focus even when no screen
    // reader is running.
    Q_EMIT entryFocused(index());
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(_view);
    if (!list) {
        return;
    }
    if (QAccessibleInterface* child = list->child(index())) {
        QAccessibleEvent event(child, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace kavex
