// SPDX-License-Identifier: MIT
#include "presentation/shortcuts/ShortcutDispatcher.h"

#include "presentation/controllers/ChatCubit.h"
#include "presentation/controllers/MacosDrawerCubit.h"
#include "presentation/notifications/FeedbackPopup.h"
#include "presentation/page/chat/ChatScreen.h"
#include "presentation/page/chat/FindBar.h"
#include "presentation/page/composer/InputField.h"
#include "presentation/page/composer/UserChatInput.h"
#include "presentation/page/history/ChatItem.h"
#include "presentation/page/history/HistoryList.h"
#include "presentation/page/landing/LandingPage.h"
#include "presentation/page/model_switcher/GptModelSwitcher.h"
#include "presentation/page/model_switcher/ModelSwitchItem.h"
#include "presentation/router/RouteStack.h"
#include "presentation/router/Routes.h"
#include "rendering/markdown/AnswerMarkdown.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

namespace kavex {

namespace {

// Filters key presses for the whole application, maps each one to a shortcut action, and applies
// that action to the page on top of the shell's nested route stack. eventFilter() picks out the
// one delivery that counts, and run() settles escape, close and quit before it checks for an open
// dialog. The result of run() goes back to Qt as the filter's answer: true swallows the key, false
// lets the focused widget have it. Widgets are looked up afresh on each key, and findIn() prefers
// a visible match, then falls back to the first one of any visibility.
template <class T>
T* findIn(QWidget* root) {
    if (root == nullptr) {
        return nullptr;
    }
    // The visible one: a page being built may hold a second, hidden one.
    for (T* found : root->findChildren<T*>()) {
        if (found->isVisible()) {
            return found;
        }
    }
    return root->findChild<T*>();
}

} // namespace

// The shell is the QObject parent and so deletes the dispatcher. The QPointer reads null once the
// shell is going away, which eventFilter() and run() test before they use it.
ShortcutDispatcher::ShortcutDispatcher(LandingPage& shell)
    : QObject(&shell)
    , _shell(&shell) {
    // A filter on the application object sees a key before the target widget's own handlers do.
    qApp->installEventFilter(this);
}

ShortcutDispatcher::~ShortcutDispatcher() {
    qApp->removeEventFilter(this);
}

bool ShortcutDispatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !_shell || !watched->isWidgetType()) {
        return false;
    }
    auto* target = static_cast<QWidget*>(watched);
    // One delivery per key: to the widget that has the focus (or the window without one).
    QWidget* focus = QApplication::focusWidget();
    // Qt offers an ignored key press to the parent widgets in turn, and this filter sees each of
    // those deliveries. Without the comparison with the focus widget one press could run its
    // action several times.
    if (target != (focus ? focus : target->window()) || target->window() != _shell->window()) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeyCombination latin = KeyboardShortcuts::latinKeys(*key);
    const std::optional<ShortcutAction> action = KeyboardShortcuts::actionFor(latin);
    if (!action) {
        return false;
    }
    // The window's own keys: only where another layout hid them from Qt's shortcut map.
    if (*action == ShortcutAction::closeWindow || *action == ShortcutAction::quit) {
        if (latin.key() == key->key()) {
            return false;
        }
    }
    // Must be set before run(), which reads it to tell Enter from F3 for the find actions.
    _enterKey = latin.key() == Qt::Key_Return || latin.key() == Qt::Key_Enter;
    return run(*action, focus);
}

// Depth 1 is the page alone, so anything deeper counts as a dialog.
bool ShortcutDispatcher::_dialogOpen() const {
    RouteStack* stack = _shell->nestedStack();
    if (stack && stack->depth() > 1) {
        return true;
    }
    // The picture viewer lies over the window outside the route stacks.
    for (QWidget* child : _shell->window()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The viewer is matched by its meta-object name, so renaming that class or its namespace
        // would make this test fail without a compile error.
        if (child->isVisible() && child->inherits("kavex::ImageViewerDialog")) {
            return true;
        }
    }
    return false;
}

bool ShortcutDispatcher::run(ShortcutAction action, QWidget* focus) {
    if (!_shell) {
        return false;
    }
    // Escape, close and quit come before the dialog check because they have to work while a dialog
    // is open.
    if (action == ShortcutAction::escape) {
        return _escape(focus);
    }
    if (action == ShortcutAction::closeWindow) {
        _shell->window()->close();
        return true;
    }
    if (action == ShortcutAction::quit) {
        // Queued, so that the application quits from the event loop after this key event has been
        // fully handled.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return true;
    }
    if (_dialogOpen()) {
        return false; // the dialog's own keys only
    }
    ControllerProvider& controllers = _shell->controllers();
    QWidget* page = _shell->nestedStack() ? _shell->nestedStack()->topPage() : nullptr;
    ChatScreen* screen = findIn<ChatScreen>(page);
    FindBar* findBar = screen ? screen->findBar() : nullptr;
    switch (action) {
    case ShortcutAction::newChat: {
        if (focus) {
            focus->clearFocus();
        }
        ChatCubit& chat = controllers.read<ChatCubit>();
        chat.stopGeneration();
        chat.newChat();
        // The screen was looked up before newChat() ran, so the focus goes to the composer of the
        // page that was on top when the key came.
        if (screen) {
            screen->composer()->field()->setFocus(Qt::ShortcutFocusReason);
        }
        return true;
    }
    case ShortcutAction::focusHistorySearch: {
        MacosDrawerCubit& drawer = controllers.read<MacosDrawerCubit>();
        // The drawer offers a toggle here, so an open one is left alone; toggling it would close
        // it.
        if (!drawer.state().isOpen) {
            drawer.toggle();
        }
        if (HistoryList* history = page ? page->findChild<HistoryList*>() : nullptr) {
            history->searchField()->setFocus(Qt::ShortcutFocusReason);
            history->searchField()->selectAll();
        }
        return true;
    }
    case ShortcutAction::findInChat:
        // The key is swallowed only if there is a chat screen and openFind() reports success.
        return screen && screen->openFind();
    case ShortcutAction::findNext:
    case ShortcutAction::findPrevious:
        // Enter belongs to the field that has the focus; F3 works wherever the bar is open.
        if (!findBar || !findBar->isVisible() ||
            (_enterKey && !(focus && findBar->isAncestorOf(focus)))) {
            return false;
        }
        action == ShortcutAction::findNext ? findBar->next() : findBar->previous();
        return true;
    case ShortcutAction::openSettings:
        if (focus) {
            focus->clearFocus();
        }
        _shell->nestedStack()->push(MacosSettingsModalRoute());
        return true;
    case ShortcutAction::toggleDrawer:
        controllers.read<MacosDrawerCubit>().toggle();
        return true;
    case ShortcutAction::copyLastAnswer: {
        const QList<Message>& messages = controllers.read<ChatCubit>().state().messages;
        // Walks from the newest message back and skips empty answers: after an answer "b", a
        // question "c" and an answer still without text, "b" is copied.
        for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
            if (!message->fromUser && !message->message.isEmpty()) {
                QGuiApplication::clipboard()->setText(
                    rendering::AnswerMarkdown::normalise(message->message));
                showFeedbackPopup(_shell, QStringLiteral("Сообщение скопировано"));
                return true;
            }
        }
        // With no answer to copy the key is still swallowed and the clipboard keeps its content.
        return true;
    }
    case ShortcutAction::editLastQuestion:
        return _editLastQuestion(focus);
    case ShortcutAction::previousChat:
        return _moveInHistory(-1);
    case ShortcutAction::nextChat:
        return _moveInHistory(1);
    // These three returned before the switch; listing them keeps it complete without a default
    // case.
    case ShortcutAction::escape:
    case ShortcutAction::closeWindow:
    case ShortcutAction::quit:
        break;
    }
    return false;
}

// Undoes one thing per press, in this order: a running generation if the composer's field has the
// focus, a dialog, the model panel, the find bar. False means there was nothing to close here, or
// that the dialog should handle the key itself.
bool ShortcutDispatcher::_escape(QWidget* focus) {
    ControllerProvider& controllers = _shell->controllers();
    QWidget* page = _shell->nestedStack() ? _shell->nestedStack()->topPage() : nullptr;
    // Left null under a dialog, so that Escape cannot stop the generation behind it.
    ChatScreen* screen = _dialogOpen() ? nullptr : findIn<ChatScreen>(page);
    if (screen && focus == screen->composer()->field() &&
        controllers.read<ChatCubit>().state().inProgress) {
        controllers.read<ChatCubit>().stopGeneration();
        return true;
    }
    if (_dialogOpen()) {
        // A dialog with the focus inside closes itself (the settings card steps back first).
        QWidget* top = _shell->nestedStack()->topEntryWidget();
        if (focus && top && top->isAncestorOf(focus)) {
            return false;
        }
        // The focus is outside the top dialog, which would therefore never see the key, so the
        // route is popped from here. At depth 1 only the picture viewer is open and the key passes
        // on.
        if (_shell->nestedStack()->depth() > 1) {
            _shell->nestedStack()->maybePop();
            return true;
        }
        return false;
    }
    if (GptModelSwitcher* switcher = GptModelSwitcher::current();
        switcher && switcher->isPanelShown()) {
        // The keyboard that was choosing a model goes back to the pill it opened from.
        const bool choosing = qobject_cast<ModelSwitchItem*>(focus) != nullptr;
        switcher->hidePanel();
        if (choosing) {
            switcher->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }
    if (screen && screen->findBar() && screen->findBar()->isVisible()) {
        screen->findBar()->close();
        return true;
    }
    return false;
}

// Applies only while the composer's field has the focus and is empty, so a draft is never
// overwritten. It copies the newest non-empty question into the field and leaves the message list
// untouched.
bool ShortcutDispatcher::_editLastQuestion(QWidget* focus) {
    QWidget* page = _shell->nestedStack()->topPage();
    ChatScreen* screen = findIn<ChatScreen>(page);
    if (!screen || focus != screen->composer()->field()) {
        return false;
    }
    InputField* field = screen->composer()->field();
    if (!field->toPlainText().isEmpty()) {
        return false; // the cursor moves up in the text, as always
    }
    const QList<Message>& messages = _shell->controllers().read<ChatCubit>().state().messages;
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        if (message->fromUser && !message->message.isEmpty()) {
            field->setPlainText(message->message);
            field->moveCursor(QTextCursor::End);
            return true;
        }
    }
    return false;
}

// Steps by -1 or 1 through the list's items without wrapping round. Without a history list the key
// goes on; with an empty list, or at either end, it is swallowed and nothing opens.
bool ShortcutDispatcher::_moveInHistory(int step) {
    QWidget* page = _shell->nestedStack()->topPage();
    HistoryList* history = page ? page->findChild<HistoryList*>() : nullptr;
    if (!history) {
        return false;
    }
    const QList<ChatItem*> items = history->items();
    if (items.isEmpty()) {
        return true;
    }
    const std::optional<ChatInfo>& selected =
        _shell->controllers().read<ChatCubit>().state().selectedChat;
    int at = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (selected && items[i]->chat().id == selected->id) {
            at = i;
        }
    }
    // Without an open chat of the list, Ctrl+Down opens its first and Ctrl+Up its last.
    const int next = at < 0 ? (step > 0 ? 0 : int(items.size()) - 1) : at + step;
    if (next < 0 || next >= items.size()) {
        return true;
    }
    // Emitting the list's own signal leaves the opening of the chat to whatever is connected to
    // it.
    emit history->chatTapped(items[next]->chat());
    return true;
}

} // namespace kavex
