// SPDX-License-Identifier: MIT
// The window's keyboard shortcuts on the real window's pages: each one's effect in the Latin
// and the Russian layout, what a dialog blocks, and keys that text fields keep.
#include "presentation/page/chat/Chat.h"
#include "presentation/page/chat/ChatScreen.h"
#include "presentation/page/chat/FindBar.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/page/composer/InputField.h"
#include "presentation/page/composer/UserChatInput.h"
#include "presentation/page/history/ChatItem.h"
#include "presentation/page/history/HistoryList.h"
#include "presentation/page/model_switcher/GptModelSwitcher.h"
#include "presentation/page/settings/SettingsHeader.h"
#include "presentation/page/settings/SettingsItem.h"
#include "presentation/page/settings/SettingsList.h"
#include "presentation/page/settings/SettingsPage.h"
#include "presentation/page/settings/SettingsShortcutsPage.h"
#include "presentation/shared/KeyboardShortcuts.h"
#include "support/RunTask.h"
#include "support/ScreensFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

using namespace kavex;
using namespace kavex::test;

namespace {

// A key as the window system hands it over: what Qt makes of it in the active layout, and
// the physical key's X11 keycode and keysym.
struct Key {
    // A Qt::Key for Latin letters and arrows. For Cyrillic letters it is the code of the capital
    // letter, such as 0x0422 for the one on the N key.
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    // Stays the same whatever the layout; 0 means that the platform did not supply it.
    quint32 keycode = 0;
    quint32 keysym = 0;
    // The characters the key would type. It is empty for keys such as Escape and the arrows, and a
    // text field inserts it when no shortcut applies.
    QString text;
};

} // namespace

// Lets Key be a column type in the data functions. The macro has to stand at global scope, which
// is why the unnamed namespace is closed before it and opened again after it.
Q_DECLARE_METATYPE(Key)

namespace {

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// One key of the keyboard under both layouts. latin() and cyrillic() turn it into the event that
// the matching layout would produce, with the same keycode in both.
struct Physical {
    const char* name;
    Qt::Key latin;
    char16_t cyrillic; // what the Russian layout puts on the same key
    quint32 keycode;
};

// Letter and punctuation keys the shortcuts use, with their place on the keyboard.
constexpr Physical kN{"N", Qt::Key_N, u'Т', 57};
constexpr Physical kK{"K", Qt::Key_K, u'Л', 45};
constexpr Physical kF{"F", Qt::Key_F, u'А', 41};
// In the Russian layout this key types a letter, so the settings shortcut arrives as a letter key
// and not as punctuation.
constexpr Physical kComma{"comma", Qt::Key_Comma, u'Б', 59};
constexpr Physical kS{"S", Qt::Key_S, u'Ы', 39};
constexpr Physical kC{"C", Qt::Key_C, u'С', 54};
constexpr Physical kW{"W", Qt::Key_W, u'Ц', 25};

Key latin(const Physical& key, Qt::KeyboardModifiers modifiers) {
    // Qt's codes for these keys equal the ASCII character, capital for letters. For kN that is
    // 0x4E, which becomes "n" with keysym 0x6E; the comma has no lower case and stays 0x2C.
    const QChar letter = QChar(char16_t(key.latin)).toLower();
    return {key.latin, modifiers, key.keycode, letter.unicode(), QString(letter)};
}

// The keysym is the same for every letter, so a handler can tell the keys apart only by keycode or
// by the letter itself. With withKeycode false the keycode is 0 and the letter is all that is
// left.
Key cyrillic(const Physical& key, Qt::KeyboardModifiers modifiers, bool withKeycode = true) {
    const QChar upper(key.cyrillic);
    return {upper.unicode(), modifiers, withKeycode ? key.keycode : 0, 0x6c0,
            QString(upper.toLower())};
}

// Meant for Up and Down alone: a key other than Up gets the keycode of Down. There is no text, as
// arrows type nothing.
Key arrow(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    return {key, modifiers, key == Qt::Key_Up ? 111u : 116u, 0, {}};
}

// Sends the key to the widget that has the focus, or to the window when none has. sendEvent()
// returns after the handlers have run, so direct effects can be checked right after the call.
void press(QWidget& window, const Key& key) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QKeyEvent down(QEvent::KeyPress, key.key, key.modifiers, key.keycode, key.keysym, 0, key.text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key.key, key.modifiers, key.keycode, key.keysym, 0, key.text);
    // The press may have moved the focus, as Ctrl+F does into the find bar, so the receiver of the
    // release is looked up again.
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                            &up);
}

// One stored exchange: a question with its answer. A chat shows it as two messages.
MessageResponse pair(qint64 id, const QString& question, const QString& answer) {
    return {id, question, answer, std::nullopt, std::nullopt};
}

} // namespace

// Presses keys on a full window that openMiddleChat() has brought to one known state: three chats,
// the middle one selected, the drawer open and the cursor in the composer. Data rows carry the key
// and the expected effect, and the checks read the cubits, the route stack and the focus widget.
class TstShortcuts : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreensFixture> _app;

    // Three chats in the history, the middle one open, the focus in the composer.
    void openMiddleChat() {
        _app = std::make_unique<ScreensFixture>();
        _app->remote->profiles[u"temp-user-c1"_qs] = UserInfo{u"temp-user-c1"_qs, {}, {}};
        // Listed out of date order on purpose of the sorting: the history shows the newest first,
        // so 15, 14 and 10 March become first, second and third. The middle chat is therefore
        // chats[2] in this list.
        _app->chats->chats = {chatAt(u"third"_qs, u"Третий"_qs, u"2024-03-10T09:00:00Z"_qs),
                              chatAt(u"first"_qs, u"Первый"_qs, u"2024-03-15T09:00:00Z"_qs),
                              chatAt(u"second"_qs, u"Второй"_qs, u"2024-03-14T09:00:00Z"_qs)};
        _app->chats->chatMessages[u"first"_qs] = {pair(1, u"В1"_qs, u"О1"_qs)};
        // Two exchanges, so that "last" can be told from "first". The last answer holds Markdown
        // and a formula in \( \), which the copying test expects back with the formula in dollars.
        _app->chats->chatMessages[u"second"_qs] = {
            pair(2, u"Старый вопрос"_qs, u"Старый ответ"_qs),
            pair(3, u"Последний вопрос"_qs, u"**Последний** ответ с \\(x^2\\)"_qs)};
        _app->chats->chatMessages[u"third"_qs] = {pair(4, u"В3"_qs, u"О3"_qs)};
        GptModel model;
        model.id = u"demo"_qs;
        model.title = u"Демо"_qs;
        _app->chats->models = {model};
        _app->show();
        QTRY_VERIFY(_app->read<UserCubit>().state().isLoaded);
        QTRY_VERIFY(_app->read<HistoryCubit>().state().isLoaded);
        QTRY_COMPARE(history()->items().size(), 3);
        // The chat is selected only after the history has its three rows, so that the previous and
        // next shortcuts have neighbours to move to.
        runTask(_app->read<ChatCubit>().selectChat(_app->chats->chats[2]));
        QTRY_COMPARE(screen()->area(), ChatScreen::Area::chat);
        // press() delivers keys to the focus widget, so the starting focus decides which handlers
        // see them first.
        composer()->setFocus();
        QTRY_VERIFY(composer()->hasFocus());
    }

    [[nodiscard]] ChatScreen* screen() const { return _app->window.findChild<ChatScreen*>(); }
    [[nodiscard]] InputField* composer() const { return screen()->composer()->field(); }
    [[nodiscard]] HistoryList* history() const { return _app->window.findChild<HistoryList*>(); }
    // The find bar is built when it first opens; before that there is none to show.
    [[nodiscard]] bool findBarShown() const {
        return screen()->findBar() != nullptr && screen()->findBar()->isVisible();
    }
    // An empty string stands for no selected chat, which is how a new chat shows itself in these
    // tests.
    [[nodiscard]] QString selectedId() const {
        const auto& chat = _app->read<ChatCubit>().state().selectedChat;
        return chat ? chat->id : QString();
    }

private slots:
    void cleanup() { _app.reset(); }

    // Each letter shortcut gives two rows, one per layout, with the same effect. The effect text
    // is also the key by which the test picks its check.
    void eachShortcutDoesItsThing_data() {
        QTest::addColumn<Key>("key");
        QTest::addColumn<QString>("effect");
        const struct {
            const char* effect;
            Physical physical;
            Qt::KeyboardModifiers modifiers;
        } letters[] = {
            {"new chat", kN, kCtrl},    {"history search", kK, kCtrl},
            {"find", kF, kCtrl},        {"settings", kComma, kCtrl},
            {"drawer", kS, kCtrlShift}, {"copy last answer", kC, kCtrlShift},
        };
        for (const auto& row : letters) {
            QTest::addRow("%s, Latin", row.effect)
                << latin(row.physical, row.modifiers) << QString::fromLatin1(row.effect);
            QTest::addRow("%s, Russian", row.effect)
                << cyrillic(row.physical, row.modifiers) << QString::fromLatin1(row.effect);
        }
        // Where the platform gives no X11 keycode, the Russian letter itself says the place.
        QTest::newRow("new chat, Russian without a keycode")
            << cyrillic(kN, kCtrl, false) << u"new chat"_qs;
        QTest::newRow("previous chat") << arrow(Qt::Key_Up, kCtrl) << u"previous chat"_qs;
        QTest::newRow("next chat") << arrow(Qt::Key_Down, kCtrl) << u"next chat"_qs;
    }
    void eachShortcutDoesItsThing() {
        QFETCH(Key, key);
        QFETCH(QString, effect);
        openMiddleChat();
        // Emptied so that text left by an earlier row cannot pass for a fresh copy.
        QGuiApplication::clipboard()->clear();
        MacosDrawerCubit& drawer = _app->read<MacosDrawerCubit>();
        // The drawer starts open, so this row closes it first; otherwise the later check would
        // hold even if the shortcut left the drawer alone.
        if (effect == u"history search") {
            drawer.toggle(); // closed: the shortcut opens it
            QVERIFY(!drawer.state().isOpen);
        }
        press(_app->window, key);
        if (effect == u"new chat") {
            QTRY_VERIFY(_app->read<ChatCubit>().state().messages.isEmpty());
            QVERIFY(selectedId().isEmpty());
            QTRY_VERIFY(composer()->hasFocus());
        } else if (effect == u"history search") {
            QVERIFY(drawer.state().isOpen);
            QTRY_COMPARE(QApplication::focusWidget(), history()->searchField());
        } else if (effect == u"find") {
            QVERIFY(screen()->findBar()->isVisible());
            QCOMPARE(QApplication::focusWidget(), screen()->findBar()->field());
        } else if (effect == u"settings") {
            QCOMPARE(_app->landing().topRouteName(), u"MacosSettingsModalRoute"_qs);
        } else if (effect == u"drawer") {
            QVERIFY(!drawer.state().isOpen);
            // The same key is pressed twice, because the shortcut toggles: the first press closes
            // the drawer and the second opens it again.
            press(_app->window, key);
            QVERIFY(drawer.state().isOpen);
        } else if (effect == u"copy last answer") {
            // Formulas come out in dollars whatever the model wrote.
            QCOMPARE(QGuiApplication::clipboard()->text(), u"**Последний** ответ с $x^2$"_qs);
        } else if (effect == u"previous chat") {
            QTRY_COMPARE(selectedId(), u"first"_qs); // newest first: "first" is above
        } else if (effect == u"next chat") {
            // The history runs first, second, third, so one step down from the middle reaches the
            // oldest chat.
            QTRY_COMPARE(selectedId(), u"third"_qs);
        } else {
            // Catches a new data row whose effect has no branch above, which would otherwise pass
            // without checking anything.
            QFAIL("an effect without a check");
        }
    }

    void aDialogBlocksTheWindowsShortcuts_data() {
        QTest::addColumn<Key>("key");
        QTest::newRow("new chat") << latin(kN, kCtrl);
        QTest::newRow("new chat, Russian") << cyrillic(kN, kCtrl);
        QTest::newRow("history search") << latin(kK, kCtrl);
        QTest::newRow("find") << latin(kF, kCtrl);
        QTest::newRow("settings") << latin(kComma, kCtrl);
        QTest::newRow("drawer") << latin(kS, kCtrlShift);
        QTest::newRow("next chat") << arrow(Qt::Key_Down, kCtrl);
    }
    void aDialogBlocksTheWindowsShortcuts() {
        QFETCH(Key, key);
        openMiddleChat();
        _app->landing().push(RenameChatDialogRoute({_app->chats->chats[2]}));
        // Taken after the dialog is pushed, so the comparison covers both a page opened on top of
        // the dialog and the dialog being closed.
        const QStringList routes = _app->landing().routeNames();
        press(_app->window, key);
        // Gives work that the key may have queued a chance to run. Without it, a shortcut that
        // acts a moment later would go unnoticed.
        QCoreApplication::processEvents();
        QCOMPARE(_app->landing().routeNames(), routes);
        QCOMPARE(selectedId(), u"second"_qs);
        // The two stored exchanges of the middle chat make four messages; a new chat or another
        // selection would change the number.
        QCOMPARE(_app->read<ChatCubit>().state().messages.size(), 4);
        QVERIFY(_app->read<MacosDrawerCubit>().state().isOpen);
        QVERIFY(!findBarShown());
    }

    void escapeClosesTheTopmostThing_data() {
        QTest::addColumn<QString>("open");
        QTest::newRow("dialog") << u"dialog"_qs;
        QTest::newRow("settings card") << u"settings"_qs;
        QTest::newRow("find bar") << u"find bar"_qs;
        QTest::newRow("model panel") << u"model panel"_qs;
    }
    void escapeClosesTheTopmostThing() {
        QFETCH(QString, open);
        openMiddleChat();
        // Each branch opens one thing for a single Esc to close. The last branch serves the find
        // bar row, so a new data row needs a branch of its own.
        if (open == u"dialog") {
            _app->landing().push(RenameChatDialogRoute({_app->chats->chats[2]}));
        } else if (open == u"settings") {
            press(_app->window, latin(kComma, kCtrl));
        } else if (open == u"model panel") {
            screen()->modelSwitcher()->toggle();
            // The panel has to be shown before Esc is pressed, otherwise the key would find
            // nothing to close and the checks would still pass.
            QTRY_VERIFY(screen()->modelSwitcher()->isPanelShown());
        } else {
            press(_app->window, latin(kF, kCtrl));
            // The word occurs in both stored questions, so there are matches for Esc to clear.
            // Closing the bar but leaving the highlights would fail the check further down.
            screen()->findBar()->field()->setText(u"вопрос"_qs);
            QVERIFY(!screen()->chat()->list()->findHighlights().matches.empty());
        }
        press(_app->window, Key{Qt::Key_Escape, Qt::NoModifier, 9, 0, {}});
        // The rows share these checks: whatever was open, afterwards only the main page is left,
        // with no find bar, no highlights and no model panel.
        QTRY_COMPARE(_app->landing().routeNames(), QStringList{u"MainRoute"_qs});
        QVERIFY(!findBarShown());
        QVERIFY(screen()->chat()->list()->findHighlights().matches.empty());
        QTRY_VERIFY(!screen()->modelSwitcher()->isPanelShown());
    }

    // Built on the first Ctrl+F, long after the window took its size: the bar must still
    // stand at the conversation's top right, hold the focus and carry its name.
    void theFindBarBuiltOnFirstUseIsPlacedFocusedAndNamed_data() {
        QTest::addColumn<QSize>("windowSize");
        QTest::newRow("wide") << QSize(1100, 700);
        QTest::newRow("narrow") << QSize(700, 500);
    }
    void theFindBarBuiltOnFirstUseIsPlacedFocusedAndNamed() {
        QFETCH(QSize, windowSize);
        openMiddleChat();
        _app->window.resize(windowSize);
        // The root stack gets the window's new size by hand, here and after the second resize
        // below.
        _app->root->setGeometry(_app->window.rect());
        QCoreApplication::processEvents();
        // Shows that the bar does not exist yet, so the checks below are about a bar created after
        // the window was resized.
        QCOMPARE(screen()->findBar(), nullptr);
        press(_app->window, latin(kF, kCtrl));
        FindBar* bar = screen()->findBar();
        QVERIFY(bar != nullptr);
        QVERIFY(bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), bar->field());
        QCOMPARE(bar->accessibleName(), u"Поиск в чате"_qs);
        QCOMPARE(bar->field()->accessibleName(), u"Найти в чате"_qs);
        // The bar is placed relative to its parent: the margin from the top, and the same margin
        // between its right edge and the parent's.
        const QWidget* over = bar->parentWidget();
        QCOMPARE(bar->y(), FindBar::kMargin);
        QCOMPARE(bar->x() + bar->width(), over->width() - FindBar::kMargin);
        // Tab goes from the bar into the conversation below it, as from the bar built at start.
        QWidget* afterBar = bar->field();
        // Follows the tab order from the bar's field, passing over widgets that take no focus and
        // the bar's own controls, until it meets the first widget outside that can take the focus.
        do {
            afterBar = afterBar->nextInFocusChain();
        } while (afterBar->focusPolicy() == Qt::NoFocus || bar->isAncestorOf(afterBar));
        QVERIFY(screen()->chat()->isAncestorOf(afterBar));
        // It keeps following the conversation's size as the one built at start did.
        _app->window.resize(windowSize - QSize(100, 0));
        _app->root->setGeometry(_app->window.rect());
        QTRY_COMPARE(bar->x() + bar->width(), over->width() - FindBar::kMargin);
        press(_app->window, Key{Qt::Key_Escape, Qt::NoModifier, 9, 0, {}});
        QVERIFY(!findBarShown());
        press(_app->window, latin(kF, kCtrl));
        // Esc only hides the bar. The second Ctrl+F shows the same object, so pointers to it stay
        // good.
        QCOMPARE(screen()->findBar(), bar); // the one bar, opened again
        QCOMPARE(QApplication::focusWidget(), bar->field());
    }

    void escapeInTheComposerStopsAStreamingAnswer() {
        openMiddleChat();
        GptModel model;
        model.id = u"gpt-4o"_qs;
        // A model is chosen before the message is sent, as the question below goes to the selected
        // model.
        _app->models->selection = model;
        (void)[](ChatCubit & chat)->QCoro::Task<> {
            // The cubit comes in as a parameter, not as a capture: the closure is gone after this
            // statement, while the coroutine goes on. Its task is not waited for, because Esc has
            // to arrive while the answer is still running.
            co_await chat.sendMessage(u"Ещё вопрос"_qs);
        }
        (_app->read<ChatCubit>());
        QTRY_VERIFY(_app->read<ChatCubit>().state().inProgress);
        // Waits until the chat source has an answer under way, so that Esc has something to cancel
        // and not just a message being prepared.
        QTRY_VERIFY(!_app->chats->answers.empty());
        composer()->setFocus();
        press(_app->window, Key{Qt::Key_Escape, Qt::NoModifier, 9, 0, {}});
        QTRY_VERIFY(!_app->read<ChatCubit>().state().inProgress);
        // Exactly one: the answer is cancelled at its source and not merely hidden, and the key
        // does not do it twice.
        QCOMPARE(_app->chats->cancels, 1);
    }

    void upInAnEmptyComposerBringsBackTheLastQuestion() {
        openMiddleChat();
        press(_app->window, arrow(Qt::Key_Up, Qt::NoModifier));
        QCOMPARE(composer()->toPlainText(), u"Последний вопрос"_qs);
        // The cursor ends up behind the text, at position 16 for this question, so typing
        // continues it.
        QCOMPARE(composer()->textCursor().position(), int(u"Последний вопрос"_qs.size()));
    }

    // A row names the field, its text before the key, the key and the text expected after it.
    // Apart from the Russian letter, which types itself, the text has to stay as it was.
    void textFieldsKeepTheirKeys_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<Key>("key");
        QTest::addColumn<QString>("after");
        QTest::newRow("Up in a composer with text")
            << u"composer"_qs << u"черновик"_qs << arrow(Qt::Key_Up, Qt::NoModifier)
            << u"черновик"_qs;
        QTest::newRow("Up in the history search")
            << u"search"_qs << u"Вт"_qs << arrow(Qt::Key_Up, Qt::NoModifier) << u"Вт"_qs;
        QTest::newRow("a Russian letter without Ctrl types")
            << u"composer"_qs << QString() << cyrillic(kN, Qt::NoModifier) << u"т"_qs;
        QTest::newRow("Esc with nothing to close")
            << u"composer"_qs << u"текст"_qs << Key{Qt::Key_Escape, Qt::NoModifier, 9, 0, {}}
            << u"текст"_qs;
    }
    void textFieldsKeepTheirKeys() {
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(Key, key);
        QFETCH(QString, after);
        openMiddleChat();
        QWidget* target = composer();
        if (field == u"search") {
            history()->searchField()->setText(before);
            target = history()->searchField();
        } else {
            composer()->setPlainText(before);
            // setPlainText() leaves the cursor at the start. It is moved to the end, where a user
            // who had just typed the text would have it.
            composer()->moveCursor(QTextCursor::End);
        }
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        press(_app->window, key);
        const QString shown =
            field == u"search" ? history()->searchField()->text() : composer()->toPlainText();
        QCOMPARE(shown, after);
        // The key must not move the focus either, even where the text came through unchanged.
        QCOMPARE(QApplication::focusWidget(), target);
        // The composer is empty in this row, so Up would bring back the last question if the key
        // reached it from the search field.
        if (field == u"search") {
            QVERIFY(composer()->toPlainText().isEmpty());
        }
    }

    void theSettingsCardListsTheTableOnItsOwnPage() {
        openMiddleChat();
        press(_app->window, latin(kComma, kCtrl));
        auto* card = _app->landing().topPage()->findChild<RouteStack*>();
        QVERIFY(card != nullptr);
        SettingsPage* settings = nullptr;
        // The assignment sits inside the condition, so the page is looked up again on each try,
        // and isBusy() is asked only once there is a page.
        QTRY_VERIFY((settings = qobject_cast<SettingsPage*>(card->topPage())) &&
                    !settings->isBusy());
        SettingsItem* entry = settings->settingsList()->items().constLast();
        QCOMPARE(entry->text(), u"Сочетания клавиш"_qs);
        QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(entry->width() - 2, 2));
        auto* page = qobject_cast<SettingsShortcutsPage*>(card->topPage());
        QVERIFY(page != nullptr);
        QStringList table;
        // Builds the expected rows from the shortcut table itself, so a shortcut added there needs
        // no change here.
        for (const KeyboardShortcut& shortcut : KeyboardShortcuts::all()) {
            table << KeyboardShortcuts::keysText(shortcut) + u" — "_qs + shortcut.description;
        }
        QCOMPARE(page->shownRows(), table);
        // Both sides above come from the same helpers, so one row is also compared with text
        // written out by hand.
        QVERIFY(page->shownRows().contains(u"Ctrl+N — Новый чат"_qs));
        QTest::mouseClick(page->header()->button(), Qt::LeftButton);
        // Going back reveals the very page that was left, not a new one built in its place.
        QCOMPARE(card->topPage(), settings);
    }

    // Latin Ctrl+W is the host's own shortcut; another layout's letter on that key reaches
    // the window as a key press, which closes the window all the same.
    void closingTheWindowFollowsThePhysicalKey_data() {
        QTest::addColumn<Key>("key");
        QTest::addColumn<bool>("closes");
        // False means that the window's own key handling leaves this key alone; the closing by the
        // host does not take place in this test.
        QTest::newRow("Latin: left to the host") << latin(kW, kCtrl) << false;
        QTest::newRow("Russian") << cyrillic(kW, kCtrl) << true;
    }
    void closingTheWindowFollowsThePhysicalKey() {
        QFETCH(Key, key);
        QFETCH(bool, closes);
        openMiddleChat();
        press(_app->window, key);
        // A closed window shows as hidden, while the object stays alive because the fixture holds
        // it.
        QCOMPARE(_app->window.isHidden(), closes);
    }

    void theTableListsEveryActionOnce() {
        QSet<ShortcutAction> seen;
        for (const KeyboardShortcut& shortcut : KeyboardShortcuts::all()) {
            // Fails on the second entry for the same action; an action may still have several key
            // combinations within its one entry.
            QVERIFY(!seen.contains(shortcut.action));
            seen.insert(shortcut.action);
            QVERIFY(!shortcut.keys.isEmpty());
            QVERIFY(!shortcut.description.isEmpty());
            for (const QKeyCombination& keys : shortcut.keys) {
                // Goes the other way round: each listed combination has to lead back to its own
                // action. Two actions sharing a combination would fail here, since a lookup can
                // give only one of them.
                QCOMPARE(KeyboardShortcuts::actionFor(keys), std::optional(shortcut.action));
            }
        }
#ifndef Q_OS_MACOS
        // Checks the order and the wording of the modifiers, which is why the text is compared
        // only on platforms other than macOS.
        QCOMPARE(KeyboardShortcuts::keysText(KeyboardShortcuts::of(ShortcutAction::toggleDrawer)),
                 u"Ctrl+Shift+S"_qs);
#endif
    }
};

QTEST_MAIN(TstShortcuts)
#include "tst_shortcuts.moc"
