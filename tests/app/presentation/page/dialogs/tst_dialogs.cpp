// SPDX-License-Identifier: MIT
#include "presentation/page/chat/Chat.h"
#include "presentation/page/chat/ChatScreen.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/page/chat/UserMessage.h"
#include "presentation/page/dialogs/DetachedTask.h"
#include "presentation/page/dialogs/IconButton.h"
#include "presentation/page/dialogs/ImageViewerDialog.h"
#include "presentation/page/dialogs/RenameChatDialogPage.h"
#include "presentation/page/history/MacosDrawerWidget.h"
#include "presentation/router/DialogRoute.h"
#include "presentation/shared/CustomButton.h"
#include "presentation/shared/HoverButton.h"
#include "support/RunTask.h"
#include "support/ScreensFixture.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>

using namespace kavex;
using namespace kavex::test;

// Runs the app's screens over fake data and opens dialogs by pushing routes onto the landing
// stack. Each test acts as a user would, with clicks and keys on the real widgets, and then reads
// the result in two places: which route is on top, and what the fakes recorded as renamed, removed
// or logged out. Closing and saving may finish later in the event loop, so such results are
// polled, while a plain comparison means the effect must already be there.
class TestDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreensFixture> _app;
    const ChatInfo _first = chatAt(u"c1"_qs, u"Первый"_qs, u"2024-05-01T10:00:00Z"_qs);
    const ChatInfo _second = chatAt(u"c2"_qs, u"Второй"_qs, u"2024-05-02T10:00:00Z"_qs);

    void openLoaded() {
        // The chats are put into the fake before the window is shown, because showing it may
        // already load the history. The wait makes sure that no test starts on a half-loaded list.
        _app->chats->chats = {_first, _second};
        _app->show();
        QTRY_VERIFY(_app->read<HistoryCubit>().state().isLoaded);
    }
    // Null when the page on top is not a dialog, which push() uses to check that the route really
    // opened one.
    [[nodiscard]] BaseDialog* topDialog() const {
        return qobject_cast<BaseDialog*>(_app->landing().topPage());
    }
    void push(const PageRouteInfo& route) const {
        _app->landing().push(route);
        QVERIFY(topDialog() != nullptr);
    }

private slots:
    void init() {
        // QTest calls this before every test and every data row, so chats, the login and open
        // routes never carry over from one to the next.
        _app = std::make_unique<ScreensFixture>();
        openLoaded();
    }
    void cleanup() { _app.reset(); }

    void aTapOnTheBarrierClosesTheDialogWithoutItsAction_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("rename") << QString::fromUtf16(RenameChatDialogRoute::kName);
        QTest::newRow("remove") << QString::fromUtf16(RemoveChatDialogRoute::kName);
        QTest::newRow("log out") << QString::fromUtf16(LogOutDialogRoute::kName);
    }
    void aTapOnTheBarrierClosesTheDialogWithoutItsAction() {
        QFETCH(QString, route);
        // Gives the log-out row something to lose: if the barrier ran the dialog's action, this id
        // would be gone.
        _app->users->realId = u"real-1"_qs;
        // The routes take different arguments, so a data row carries only the name and the route
        // itself is built here.
        if (route == QString::fromUtf16(RenameChatDialogRoute::kName)) {
            push(RenameChatDialogRoute({_first}));
        } else if (route == QString::fromUtf16(RemoveChatDialogRoute::kName)) {
            push(RemoveChatDialogRoute({_first}));
        } else {
            push(LogOutDialogRoute());
        }
        auto* overlay = qobject_cast<DialogRoute*>(_app->landing().topEntryWidget());
        QVERIFY(overlay != nullptr);
        // The corner of the overlay lies away from the card in its middle, so the click lands on
        // the barrier.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_COMPARE(_app->landing().topRouteName(), QString::fromUtf16(MainRoute::kName));
        // The action would run asynchronously, so a wrongly started one gets a moment to reach the
        // fakes before they are checked.
        QTest::qWait(20);
        QVERIFY(_app->chats->renamed.isEmpty());
        QVERIFY(_app->chats->removed.isEmpty());
        QCOMPARE(_app->users->realId, std::optional<QString>(u"real-1"_qs));
    }

    void escapeAndTheCrossCloseTheTopDialog() {
        push(RemoveChatDialogRoute({_first}));
        QTest::keyClick(topDialog(), Qt::Key_Escape);
        QTRY_COMPARE(_app->landing().topRouteName(), QString::fromUtf16(MainRoute::kName));
        push(LogOutDialogRoute());
        QTest::mouseClick(topDialog()->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(_app->landing().topRouteName(), QString::fromUtf16(MainRoute::kName));
    }

    void renameTakesTheTextAsTypedButRefusesAnEmptyField_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("renamed");
        QTest::newRow("new name") << u"Отпуск"_qs << QStringList{u"c1=Отпуск"_qs};
        // Spaces count as a name and are stored untrimmed, unlike the text of a message in the
        // composer. The fake records a rename as id=name.
        QTest::newRow("spaces only") << u"   "_qs << QStringList{u"c1=   "_qs};
        // Nothing is recorded, and the dialog has to stay open, which the expected top route below
        // reflects.
        QTest::newRow("empty") << QString() << QStringList();
    }
    void renameTakesTheTextAsTypedButRefusesAnEmptyField() {
        QFETCH(QString, typed);
        QFETCH(QStringList, renamed);
        push(RenameChatDialogRoute({_first}));
        auto* dialog = qobject_cast<RenameChatDialogPage*>(topDialog());
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->field()->text(), _first.name);
        QTRY_VERIFY(dialog->field()->hasFocus());
        // The field opens with the current name, so it is emptied first; in the empty row nothing
        // is then inserted.
        dialog->field()->clear();
        dialog->field()->insert(typed); // keyClicks takes Latin-1 only
        QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(_app->chats->renamed, renamed);
        const QString expectedTop = renamed.isEmpty()
                                        ? QString::fromUtf16(RenameChatDialogRoute::kName)
                                        : QString::fromUtf16(MainRoute::kName);
        QTRY_COMPARE(_app->landing().topRouteName(), expectedTop);
    }

    void removingTheOpenChatStartsANewOneAndRemovingAnotherKeepsIt_data() {
        QTest::addColumn<bool>("removeOpen");
        QTest::newRow("the open chat") << true;
        QTest::newRow("another chat") << false;
    }
    void removingTheOpenChatStartsANewOneAndRemovingAnotherKeepsIt() {
        QFETCH(bool, removeOpen);
        // An entry with no messages, so that selecting the chat finds a conversation to load.
        _app->chats->chatMessages[_first.id] = {};
        ChatCubit& chat = _app->read<ChatCubit>();
        // Waits for the selection to complete, since the next line reads the selected chat without
        // polling.
        runTask(chat.selectChat(_first));
        QCOMPARE(chat.state().selectedChat->id, _first.id);
        push(RemoveChatDialogRoute({removeOpen ? _first : _second}));
        QTest::mouseClick(topDialog()->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(_app->chats->removed, QStringList{removeOpen ? _first.id : _second.id});
        QTRY_COMPARE(_app->landing().topRouteName(), QString::fromUtf16(MainRoute::kName));
        // Removing the open chat must leave none selected, while removing the other one must not
        // touch the selection.
        if (removeOpen) {
            QVERIFY(!chat.state().selectedChat.has_value());
        } else {
            QCOMPARE(chat.state().selectedChat->id, _first.id);
        }
    }

    void logOutClosesEveryRouteAboveTheMainPageAtOnce() {
        _app->users->realId = u"real-1"_qs;
        _app->landing().push(MacosSettingsModalRoute());
        // Let the card's configuration load finish: the fake's own pause, cut off by the
        // teardown, would never resume and leak.
        QTRY_VERIFY(_app->read<ConfigCubit>().state().has_value());
        // With the settings card open, the active stack is the card's own and no longer the
        // landing stack.
        RouteStack* card = _app->router.activeStack();
        card->push(SettingsAccountRoute({UserInfo{u"real-1"_qs, u"a@b.c"_qs, {}}}));
        // The card's first page and the account page just pushed. They count only in the card's
        // stack.
        QCOMPARE(card->depth(), 2);
        card->push(LogOutDialogRoute()); // lands in the landing stack, over the card
        // The main page, the settings card and the log-out dialog. The account page is not among
        // them.
        QCOMPARE(_app->landing().depth(), 3);
        QCOMPARE(_app->landing().topRouteName(), QString::fromUtf16(LogOutDialogRoute::kName));
        QTest::mouseClick(topDialog()->actionButton(), Qt::LeftButton);
        // Compared without waiting: the routes above the main page must be gone by the time the
        // click returns. Only the clearing of the user's id may come later.
        QCOMPARE(_app->landing().topRouteName(), QString::fromUtf16(MainRoute::kName));
        QCOMPARE(_app->landing().depth(), 1);
        QTRY_VERIFY(!_app->users->realId.has_value());
    }

    // Hidden with the focus inside, a widget passes the focus on as a Tab press would, and
    // the control it lands on shows its keyboard ring to a user who only clicked.
    [[nodiscard]] bool aKeyboardRingIsLit() const {
        return _app->window.findChild<MacosDrawerWidget*>()->newChatButton()->showsFocusRing();
    }

    void aClickOnTheQuestionsPictureOpensItInTheViewerWhichGivesTheFocusBack() {
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The picture is saved as PNG because the chat takes encoded bytes and not a QImage.
        QVERIFY(picture.save(&buffer, "PNG"));
        ChatCubit& chat = _app->read<ChatCubit>();
        // Attaches the picture first, so that the message sent next carries it.
        chat.saveImage(png, u"a.png"_qs);
        // No model is chosen, so the question stays without an answer.
        runDetached(chat.sendMessage(u"Что на картинке?"_qs));
        // The sending was only started, so its end is polled for. Not being in progress is also
        // true before it begins, hence the additional check that the chat is activated.
        QTRY_VERIFY(chat.chatActivated() && !chat.state().inProgress);

        auto* screen = _app->window.findChild<ChatScreen*>();
        QVERIFY(screen != nullptr && screen->chat() != nullptr);
        MessageListView* list = screen->chat()->list();
        QTRY_VERIFY(list->count() > 0);
        auto* bubble = dynamic_cast<UserMessage*>(list->item(0));
        QVERIFY(bubble != nullptr);
        // The rectangle stays empty until the bubble has laid the picture out, and its centre is
        // needed for the click.
        QTRY_VERIFY(!bubble->imageRect().isEmpty());
        // The picture's rectangle is relative to the bubble and the bubble's to the viewport, so
        // the two are added: an entry at (0, 10) with the picture's centre at (60, 50) gives (60,
        // 60).
        const QPoint onPicture =
            (list->itemRect(0).topLeft() + bubble->imageRect().center()).toPoint();
        QTest::mouseMove(list->viewport(), onPicture);
        QTRY_COMPARE(list->viewport()->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(_app->window.findChild<ImageViewerDialog*>() == nullptr);

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onPicture);
        auto* viewer = _app->window.findChild<ImageViewerDialog*>();
        QVERIFY(viewer != nullptr);
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->status(), ImageViewerDialog::Status::ready);
        // The viewer covers the whole window and not only the conversation.
        QCOMPARE(viewer->geometry(), _app->window.rect());

        QTest::keyClick(viewer, Qt::Key_Escape);
        QTRY_VERIFY(_app->window.findChild<ImageViewerDialog*>() == nullptr);
        // The focus must return to the list that was clicked. Had it moved on to the drawer's
        // button, that button would show a ring.
        QCOMPARE(_app->window.focusWidget(), list);
        QVERIFY(!aKeyboardRingIsLit());
    }

    void theCardIsCentredAndAClickOnItsPaddingKeepsItOpen_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("remove") << QString::fromUtf16(RemoveChatDialogRoute::kName);
        QTest::newRow("log out") << QString::fromUtf16(LogOutDialogRoute::kName);
        QTest::newRow("settings") << QString::fromUtf16(MacosSettingsModalRoute::kName);
    }
    void theCardIsCentredAndAClickOnItsPaddingKeepsItOpen() {
        QFETCH(QString, route);
        if (route == QString::fromUtf16(RemoveChatDialogRoute::kName)) {
            _app->landing().push(RemoveChatDialogRoute({_first}));
        } else if (route == QString::fromUtf16(LogOutDialogRoute::kName)) {
            _app->landing().push(LogOutDialogRoute());
        } else {
            _app->landing().push(MacosSettingsModalRoute());
        }
        auto* dialog = _app->window.findChild<DialogRoute*>();
        QVERIFY(dialog != nullptr);
        QWidget* card = dialog->page();
        QTRY_VERIFY(card->isVisible());
        // The card's real rectangle, not its size hint, is what is centred.
        QCOMPARE(dialog->pageRect(), card->geometry());
        // Centres of rectangles are whole numbers, so a card and a dialog of which one has an odd
        // size and the other an even one may differ by a pixel.
        QVERIFY(std::abs(card->geometry().center().x() - dialog->rect().center().x()) <= 1);
        QVERIFY(std::abs(card->geometry().center().y() - dialog->rect().center().y()) <= 1);

        // Inside the card, on its padding, left of the middle and near its bottom edge.
        const QPoint padding = card->geometry().bottomLeft() + QPoint(12, -6);
        // QTest delivers a click to the widget it is given without looking at what lies under the
        // point. The child there is found first, so that the click takes the path a real one
        // would.
        QWidget* under = dialog->childAt(padding);
        QTest::mouseClick(under != nullptr ? under : dialog, Qt::LeftButton, {},
                          (under != nullptr ? under : dialog)->mapFrom(dialog, padding));
        // Lets a close that the click put off to the event loop show itself before the checks
        // below.
        QCoreApplication::processEvents();
        QVERIFY(_app->window.findChild<DialogRoute*>() == dialog);
        // A dialog on its way out still exists for a while, so finding it is not enough to call it
        // open.
        QVERIFY(!dialog->isExiting());

        // Just outside the card, the barrier closes it.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, card->geometry().topLeft() - QPoint(6, 6));
        QTRY_VERIFY(_app->window.findChild<DialogRoute*>() == nullptr);
    }

    void tabStaysInsideTheDialogAndTheFocusComesBackWhenItCloses_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("remove") << QString::fromUtf16(RemoveChatDialogRoute::kName);
        QTest::newRow("rename") << QString::fromUtf16(RenameChatDialogRoute::kName);
        QTest::newRow("settings") << QString::fromUtf16(MacosSettingsModalRoute::kName);
    }
    void tabStaysInsideTheDialogAndTheFocusComesBackWhenItCloses() {
        QFETCH(QString, route);
        _app->window.activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // checks of the focus need this.
        QVERIFY(QTest::qWaitForWindowActive(&_app->window));
        // The focus starts in the composer, behind where the dialog will be.
        QPlainTextEdit* composer = nullptr;
        for (QPlainTextEdit* field : _app->window.findChildren<QPlainTextEdit*>()) {
            // Picked by its accessible name, since the window may hold other plain text fields.
            // Changing that label breaks the search.
            if (field->accessibleName() == u"Ваш вопрос"_qs) {
                composer = field;
            }
        }
        QVERIFY(composer != nullptr);
        QWidget* before = composer;
        before->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), before);

        if (route == QString::fromUtf16(RemoveChatDialogRoute::kName)) {
            _app->landing().push(RemoveChatDialogRoute({_first}));
        } else if (route == QString::fromUtf16(RenameChatDialogRoute::kName)) {
            _app->landing().push(RenameChatDialogRoute({_first}));
        } else {
            _app->landing().push(MacosSettingsModalRoute());
        }
        auto* dialog = _app->window.findChild<DialogRoute*>();
        QVERIFY(dialog != nullptr);
        // The dialog takes the focus as it opens.
        QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                    dialog->isAncestorOf(QApplication::focusWidget()));
        // The pattern is two steps forward and one back, four times over. The focus is thus pushed
        // in both directions, and it must be inside the dialog after every single step.
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(),
                            i % 3 == 2 ? Qt::Key_Backtab : Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            QVERIFY2(focused != nullptr && dialog->isAncestorOf(focused),
                     qPrintable(focused ? focused->metaObject()->className() : "nothing"));
        }
        // Typing inside the dialog reaches nothing behind it.
        if (route != QString::fromUtf16(RenameChatDialogRoute::kName)) {
            // The rename dialog is left out, as its own name field takes typed text.
            QTest::keyClicks(QApplication::focusWidget(), u"zz"_qs);
        }
        QVERIFY(composer->toPlainText().isEmpty());
        // The key goes to whatever has the focus, so Escape must close the dialog from there and
        // not only when sent to the dialog itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(_app->window.findChild<DialogRoute*>() == nullptr);
        // The window's focus (whether or not the platform keeps the window active).
        QTRY_COMPARE(_app->window.focusWidget(), before);
    }

    void leavingTheConversationLightsNoKeyboardRing() {
        ChatCubit& chat = _app->read<ChatCubit>();
        runDetached(chat.sendMessage(u"Вопрос"_qs));
        QTRY_VERIFY(chat.chatActivated() && !chat.state().inProgress);
        MessageListView* list = _app->window.findChild<ChatScreen*>()->chat()->list();
        // Gives the focus to the list by mouse, so that it is inside the part of the screen about
        // to be hidden.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(_app->window.focusWidget(), list);
        chat.newChat();
        // A new chat replaces the conversation with the greeting. Only after this change has the
        // list been hidden and its focus passed on, so the ring is checked afterwards.
        QTRY_VERIFY(_app->window.findChild<ChatScreen*>()->area() == ChatScreen::Area::hello);
        QVERIFY(!aKeyboardRingIsLit());
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
