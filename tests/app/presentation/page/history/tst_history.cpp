// SPDX-License-Identifier: MIT
#include "presentation/page/dialogs/RenameChatDialogPage.h"
#include "presentation/page/history/BouncingScrollArea.h"
#include "presentation/page/history/ChatItem.h"
#include "presentation/page/history/HistoryList.h"
#include "presentation/page/history/MacosDrawerWidget.h"
#include "presentation/shared/HoverButton.h"
#include "support/RunTask.h"
#include "support/ScreensFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

using namespace kavex;
using namespace kavex::test;

namespace {

// Drives the chat history list both inside the whole app window and on its own, and checks
// grouping, search, wheel scrolling, selection, menus and dialogs. Tests that need the app call
// openDrawer, which builds a fresh fixture, puts chats into it, shows the window and keeps the
// drawer it finds; cleanup destroys that fixture again. Tests of the list alone construct a
// HistoryList and hand it chats directly. Where date headings matter the list's clock is fixed to
// kNow, so the sample chats fall under the same headings whatever day the tests run.
const QDateTime kNow = QDateTime::fromString(u"2024-03-15T12:00:00Z"_qs, Qt::ISODate);

// The chats are out of date order, so the expected grouping cannot come from the input order.
// Counted from kNow, two are from the same day, one from the day before, one from three days
// before and one from January. Positions matter: the reload test renames index 2, which is "week".
QList<ChatInfo> sampleChats() {
    return {
        chatAt(u"old"_qs, u"План отпуска"_qs, u"2024-01-20T09:00:00Z"_qs),
        chatAt(u"today"_qs, u"Рецепт борща"_qs, u"2024-03-15T08:00:00Z"_qs),
        chatAt(u"week"_qs, u"  отступы  "_qs, u"2024-03-12T10:00:00Z"_qs),
        chatAt(u"yesterday"_qs, u"Письмо"_qs, u"2024-03-14T18:00:00Z"_qs),
        chatAt(u"today2"_qs, u"Код на C++"_qs, u"2024-03-15T11:00:00Z"_qs),
    };
}

// Turns the wheel over the list by whole notches; up is positive.
void turnWheel(BouncingScrollArea& area, int notches) {
    // The event is aimed at the middle of the viewport, the widget that receives wheel events in a
    // scroll area.
    const QPointF at(area.viewport()->width() / 2.0, area.viewport()->height() / 2.0);
    // Qt reports 120 angle units for one notch of an ordinary wheel, so -1 notch becomes a
    // vertical delta of -120. The pixel delta stays null, as with a mouse that reports whole
    // steps.
    QWheelEvent turn(at, area.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers before it returns, so the caller can measure the new positions on the
    // next line.
    QCoreApplication::sendEvent(area.viewport(), &turn);
}

// Finds the heading by its text, so the list needs a chat dated on the clock's current day;
// without one the result is -1. The position is taken relative to the list, not to the scrolled
// content, and therefore changes as the content moves.
int topOfFirstHeading(const HistoryList& list) {
    for (QLabel* label : list.scrollArea()->widget()->findChildren<QLabel*>()) {
        if (label->text() == u"Сегодня"_qs) {
            return label->mapTo(&list, QPoint()).y();
        }
    }
    return -1;
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreensFixture> _app;

    // Owned by the fixture's window, so it dangles once cleanup has run. Read it after openDrawer
    // in the same test.
    MacosDrawerWidget* _drawer = nullptr;

    // Builds the app and returns once both the user and the history have loaded. A failed check in
    // here leaves this helper, not the test that called it.
    void openDrawer(bool withProfile, QList<ChatInfo> chats) {
        _app = std::make_unique<ScreensFixture>();
        // Without this entry the user state still reaches isLoaded, which is awaited below, but
        // the drawer shows its placeholder instead of the list.
        if (withProfile) {
            _app->remote->profiles[u"temp-user-c1"_qs] = UserInfo{u"temp-user-c1"_qs, {}, {}};
        }
        // The chats are in place before the window is shown, so loading that starts with the
        // window already finds them.
        _app->chats->chats = std::move(chats);
        _app->show();
        _drawer = _app->window.findChild<MacosDrawerWidget*>();
        QVERIFY(_drawer != nullptr);
        // The drawer is looked up after show, so this is the first point where its list can be
        // given the fixed clock.
        _drawer->historyList()->setClock([] { return kNow; });
        // Loading finishes asynchronously; the QTRY macros keep the event loop running while they
        // poll.
        QTRY_VERIFY(_app->read<UserCubit>().state().isLoaded);
        QTRY_VERIFY(_app->read<HistoryCubit>().state().isLoaded);
    }

private slots:
    // Qt Test calls this after each test and after each data row. For tests that made no fixture
    // the reset does nothing.
    void cleanup() { _app.reset(); }

    void withoutAProfileOnlyThePlaceholderShowsEvenWithChats() {
        openDrawer(false, sampleChats());
        MacosDrawerWidget* drawer = _drawer;
        QVERIFY(drawer != nullptr);
        QVERIFY(drawer->placeholder()->isVisible());
        QCOMPARE(drawer->placeholder()->text(),
                 u"Здесь будет храниться история ваших запросов."_qs);
        QVERIFY(!drawer->historyList()->isVisible());
    }

    // A profile is enough to bring up the list. With no chats the search field stays and the empty
    // label is shown.
    void aProfileWithoutChatsSeesTheSearchAndNothingFound() {
        openDrawer(true, {});
        MacosDrawerWidget* drawer = _drawer;
        QTRY_VERIFY(drawer->historyList()->isVisible());
        QVERIFY(drawer->historyList()->searchField()->isVisible());
        QCOMPARE(drawer->historyList()->searchField()->placeholderText(), u"Поиск"_qs);
        QVERIFY(drawer->historyList()->emptyLabel()->isVisible());
        QCOMPARE(drawer->historyList()->emptyLabel()->text(), u"Ничего не найдено."_qs);
    }

    void chatsAreGroupedNewestFirstUnderTheirDateHeadings() {
        openDrawer(true, sampleChats());
        MacosDrawerWidget* drawer = _drawer;
        // shownRows puts headings in square brackets among the chat names, in display order.
        // Within today the 11:00 chat precedes the 08:00 one although the input has them the other
        // way round; 12 March is three days back and lands in the last 7 days, while 20 January
        // gets a heading of its own.
        QTRY_COMPARE(drawer->historyList()->shownRows(),
                     (QStringList{u"[Сегодня]"_qs, u"Код на C++"_qs, u"Рецепт борща"_qs,
                                  u"[Вчера]"_qs, u"Письмо"_qs, u"[Последние 7 дней]"_qs,
                                  u"  отступы  "_qs, u"[20 января]"_qs, u"План отпуска"_qs}));
        QVERIFY(!drawer->historyList()->emptyLabel()->isVisible());
    }

    // Each row pairs a search text with the rows that should remain. A heading whose chats are all
    // filtered out goes with them.
    void searchMatchesNamesIgnoringCaseAndKeepsSpaces_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("capitals") << u"РЕЦЕПТ"_qs
                                  << QStringList{u"[Сегодня]"_qs, u"Рецепт борща"_qs};
        QTest::newRow("surrounding spaces")
            << u"  отс"_qs << QStringList{u"[Последние 7 дней]"_qs, u"  отступы  "_qs};
        // The chat is named without spaces, so this finds nothing; trimming the search text would
        // wrongly match it.
        QTest::newRow("spaces that no name has") << u" письмо "_qs << QStringList();
        QTest::newRow("nothing matches") << u"xyz"_qs << QStringList();
    }
    void searchMatchesNamesIgnoringCaseAndKeepsSpaces() {
        QFETCH(QString, search);
        QFETCH(QStringList, rows);
        HistoryList list;
        list.setClock([] { return kNow; });
        list.setChats(sampleChats());
        list.show();
        list.searchField()->setText(search);
        QCOMPARE(list.shownRows(), rows);
        // isVisibleTo asks whether the label would show if the list does, so the result does not
        // hang on the state of the window.
        QCOMPARE(list.emptyLabel()->isVisibleTo(&list), rows.isEmpty());
        list.searchField()->clear();
        // Emptying the field has to bring back all five sample chats.
        QCOMPARE(list.items().size(), 5);
    }

    void theSearchOffersItsClearButtonOverText() {
        HistoryList list;
        list.setChats(sampleChats());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QLineEdit* search = list.searchField();
        // The magnifier leads; the clear button trails.
        const auto clearButton = [search]() -> QToolButton* {
            for (QToolButton* button : search->findChildren<QToolButton*>()) {
                if (button->isVisibleTo(search) && button->x() > search->width() / 2) {
                    return button;
                }
            }
            return nullptr;
        };
        QCOMPARE(clearButton(), nullptr);
        QTest::keyClicks(search, "C++");
        QToolButton* clear = clearButton();
        QVERIFY(clear != nullptr);
        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(search->text().isEmpty());
        QCOMPARE(list.items().size(), 5);
        // The button may stay visible for a moment after the text is gone, hence the polling.
        QTRY_COMPARE(clearButton(), nullptr);
    }

    void theHeadingsScrollWithTheListAndAShortListStillAnswersTheWheel_data() {
        QTest::addColumn<int>("chatCount");
        QTest::addColumn<int>("notches");
        QTest::addColumn<bool>("pulled"); // past its end, springing back; else scrolled
        // Two chats fit into the list's height and thirty do not. A turn against an end of the
        // range pulls the content past it; the last row is the one with room to scroll.
        QTest::newRow("short list turned up") << 2 << 1 << true;
        QTest::newRow("short list turned down") << 2 << -1 << true;
        QTest::newRow("long list turned up at its top") << 30 << 1 << true;
        QTest::newRow("long list turned down") << 30 << -1 << false;
    }
    void theHeadingsScrollWithTheListAndAShortListStillAnswersTheWheel() {
        QFETCH(int, chatCount);
        QFETCH(int, notches);
        QFETCH(bool, pulled);
        QList<ChatInfo> chats;
        for (int i = 0; i < chatCount; ++i) {
            // All chats share one date, so they stand under the single heading that
            // topOfFirstHeading looks for.
            chats << chatAt(QString::number(i), u"Чат %1"_qs.arg(i), u"2024-03-15T08:00:00Z"_qs);
        }
        HistoryList list;
        list.setClock([] { return kNow; });
        list.setChats(chats);
        list.resize(300, 500);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        BouncingScrollArea& area = *list.scrollArea();
        // A maximum of 0 means the content fits. This confirms that the chosen counts and size
        // really give a short and a long list.
        QCOMPARE(area.verticalScrollBar()->maximum() == 0, chatCount == 2);
        const int headingBefore = topOfFirstHeading(list);
        const int rowBefore = list.items().first()->mapTo(&list, QPoint()).y();

        turnWheel(area, notches);
        const int moved = topOfFirstHeading(list) - headingBefore;
        QVERIFY(moved != 0);
        QCOMPARE(moved > 0, notches > 0); // the content follows the turn
        // Heading and first row must shift by the same distance, which fails if the heading is
        // pinned while the rows move.
        QCOMPARE(list.items().first()->mapTo(&list, QPoint()).y() - rowBefore, moved);
        QCOMPARE(area.pull() != 0, pulled);
        if (pulled) {
            // The pull springs back over time, and the heading must end exactly where it began.
            QTRY_COMPARE(area.pull(), 0);
            QCOMPARE(topOfFirstHeading(list), headingBefore);
        } else {
            // The bar started at 0, so its value is the whole distance: if it now reads 60, the
            // content has moved by -60.
            QCOMPARE(-moved, area.verticalScrollBar()->value());
        }
    }

    void theOpenChatStaysBoldAfterTheListReloads() {
        openDrawer(true, sampleChats());
        MacosDrawerWidget* drawer = _drawer;
        // Gives the chat an empty message list before the click below opens it.
        _app->chats->chatMessages[u"week"_qs] = {};
        QTRY_COMPARE(drawer->historyList()->items().size(), 5);
        ChatItem* row = nullptr;
        for (ChatItem* item : drawer->historyList()->items()) {
            if (item->chat().id == u"week"_qs) {
                row = item;
            }
        }
        QVERIFY(row != nullptr);
        QVERIFY(!row->isSelected());
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_COMPARE(_app->read<ChatCubit>().state().selectedChat->id, u"week"_qs);

        QList<ChatInfo> reloaded = sampleChats();
        // Only the name changes, so the selection survives if it is matched by id and is lost if
        // whole records or names are compared.
        reloaded[2].name = u"Переименован"_qs; // another record with the same id
        _app->chats->chats = reloaded;
        runTask(_app->read<HistoryCubit>().fetchChats());
        QTRY_VERIFY(drawer->historyList()->shownRows().contains(u"Переименован"_qs));
        // The rows are fetched again, since a reload may replace the widgets; the earlier row
        // pointer is not used past this point.
        for (ChatItem* item : drawer->historyList()->items()) {
            QCOMPARE(item->isSelected(), item->chat().id == u"week"_qs);
            QCOMPARE(item->nameFont().weight(), item->isSelected() ? QFont::Bold : QFont::Normal);
        }
    }

    void theContextMenuOpensTheRenameAndRemoveDialogsForItsChat() {
        openDrawer(true, sampleChats());
        MacosDrawerWidget* drawer = _drawer;
        QTRY_COMPARE(drawer->historyList()->items().size(), 5);
        ChatItem* row = drawer->historyList()->items().first();
        // The caller owns the menu that is returned, and triggering its actions directly avoids
        // opening it on screen.
        std::unique_ptr<QMenu> menu(row->createContextMenu());
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions()[0]->text(), u"Переименовать"_qs);
        QCOMPARE(menu->actions()[1]->text(), u"Удалить"_qs);
        menu->actions()[0]->trigger();
        QCOMPARE(_app->landing().topRouteName(), QString::fromUtf16(RenameChatDialogRoute::kName));
        // The rename dialog is closed first, so the next route name can come only from the second
        // action.
        _app->landing().maybePop();
        menu->actions()[1]->trigger();
        QCOMPARE(_app->landing().topRouteName(), QString::fromUtf16(RemoveChatDialogRoute::kName));
    }

    void aRowDropsItsHoverTintWhenItOpensADialog_data() {
        // An index into the menu's actions, in the order the context menu test checks.
        QTest::addColumn<int>("action");
        QTest::newRow("rename") << 0;
        QTest::newRow("remove") << 1;
    }
    void aRowDropsItsHoverTintWhenItOpensADialog() {
        QFETCH(int, action);
        openDrawer(true, sampleChats());
        QTRY_COMPARE(_drawer->historyList()->items().size(), 5);
        ChatItem* row = _drawer->historyList()->items().first();
        // The hover is made by a synthetic enter event, so the test does not depend on where the
        // real pointer is.
        QEnterEvent enter(QPointF(5, 5), row->mapToGlobal(QPointF(5, 5)),
                          row->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(row, &enter);
        QVERIFY(row->isHovered());
        std::unique_ptr<QMenu> menu(row->createContextMenu());
        menu->actions()[action]->trigger();
        // The dialog covers the row: no leave will come, the tint must go by itself.
        QVERIFY(!row->isHovered());
        // Closing the dialog must not bring the tint back either.
        _app->landing().maybePop();
        QVERIFY(!row->isHovered());
    }

    void theRenameFieldOpensAtTheStartOfALongName() {
        const QString name =
            u"Очень длинное название чата, которое не помещается в поле ввода целиком ни за что"_qs;
        openDrawer(true, {chatAt(u"long"_qs, name, u"2024-03-15T08:00:00Z"_qs)});
        _app->landing().push(RenameChatDialogRoute({_app->chats->chats.first()}));
        auto* field = _app->window.findChild<RenameChatDialogPage*>()->findChild<QLineEdit*>();
        QVERIFY(field != nullptr);
        QTRY_VERIFY(field->isVisible());
        QCOMPARE(field->text(), name);
        // QLineEdit puts the cursor at the end when text is set, which would scroll a long name to
        // its tail; position 0 keeps the beginning in view.
        QCOMPARE(field->cursorPosition(), 0);
    }

    void theNewChatButtonLeavesTheOpenChat() {
        openDrawer(true, sampleChats());
        MacosDrawerWidget* drawer = _drawer;
        _app->chats->chatMessages[u"old"_qs] = {};
        // Selects through the cubit and waits for the task, so a chat is open before the button is
        // clicked. After the click nothing is awaited: the selection must be gone by the time
        // mouseClick returns.
        runTask(_app->read<ChatCubit>().selectChat(sampleChats().first()));
        QTest::mouseClick(drawer->newChatButton(), Qt::LeftButton);
        QVERIFY(!_app->read<ChatCubit>().state().selectedChat.has_value());
    }
};

// Expands to a main function that creates the application object and runs the private slots. The
// moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestHistory)
#include "tst_history.moc"
