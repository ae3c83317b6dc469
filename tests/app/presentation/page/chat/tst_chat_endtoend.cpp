// SPDX-License-Identifier: MIT
#include "presentation/controllers/ChatCubit.h"
#include "presentation/controllers/GptModelsCubit.h"
#include "presentation/controllers/HistoryCubit.h"
#include "presentation/controllers/MacosDrawerCubit.h"
#include "presentation/controllers/UserCubit.h"
#include "presentation/page/chat/Chat.h"
#include "presentation/page/chat/ChatScreen.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/page/composer/InputField.h"
#include "presentation/page/composer/SendButton.h"
#include "presentation/page/composer/UserChatInput.h"
#include "support/ServerProcess.h"
#include "support/TestApp.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace kavex;

namespace {

// Gives the text of the last message, or an empty string when the list is empty or the last
// message is the user's. An answer bubble without text also gives an empty string, so the polls
// below may start before the bubble exists.
QString lastAnswer(const ChatCubit& chat) {
    const auto& messages = chat.state().messages;
    return messages.isEmpty() || messages.last().fromUser ? QString() : messages.last().message;
}

} // namespace

// One server process is shared by the class: it starts in initTestCase and stops in
// cleanupTestCase, while the test builds its own TestApp against the stored origin.
class TestChatEndToEnd : public QObject {
    Q_OBJECT
private:
    test::ServerProcess _server;
    QString _origin;

private slots:
    void initTestCase() {
        // A failed QVERIFY leaves this method, and Qt Test then skips the test functions, so
        // _origin is read only after a successful start.
        QVERIFY(_server.start(QStringLiteral(KAVEX_SERVER_BINARY), 20));
        _origin = _server.origin();
    }

    void cleanupTestCase() { _server.stop(); }

    void askWatchTheAnswerStopASecondAndStartANewChat() {
        test::TestApp app(_origin);
        auto chat = app.get<ChatCubit>();
        auto models = app.get<GptModelsCubit>();
        auto user = app.get<UserCubit>();
        auto history = app.get<HistoryCubit>();
        auto drawer = app.get<MacosDrawerCubit>();
        // Declared after the controllers it is given, so it is destroyed before them when the test
        // returns.
        ChatScreen screen(*chat, *models, *user, *history, drawer.get());
        screen.resize(900, 700);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        InputField* field = screen.composer()->field();
        // A default GptModelsState stands for "nothing loaded yet", so any difference from it ends
        // the wait.
        QTRY_VERIFY_WITH_TIMEOUT(models->state() != GptModelsState(),
                                 10000); // the model list arrived

        field->setFocus();
        field->insertPlainText(
            QStringLiteral("Сколько будет 2+2?")); // keyClicks takes Latin-1 only
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(chat->state().inProgress, 5000);
        // The answer grows fragment by fragment, then finishes.
        QTRY_VERIFY_WITH_TIMEOUT(lastAnswer(*chat).size() > 20, 15000);
        // Taken while the answer may still be growing. If the poll stopped at 24 characters, the
        // finished answer needs at least 25, which shows that text went on arriving after the
        // first fragments.
        const qsizetype partial = lastAnswer(*chat).size();
        QTRY_VERIFY_WITH_TIMEOUT(!chat->state().inProgress, 60000);
        QVERIFY(lastAnswer(*chat).size() > partial);
        // Relies on a server whose answer quotes the question, which shows that the Cyrillic text
        // made the round trip intact.
        QVERIFY(lastAnswer(*chat).contains(QStringLiteral("Сколько будет 2+2?")));
        QVERIFY(chat->state().selectedChat.has_value());
        QCOMPARE(screen.area(), ChatScreen::Area::chat);

        // Ctrl+A then Ctrl+C copies the question and the rendered answer in reading order.
        MessageListView* list = screen.chat()->list();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY2(copied.startsWith(QStringLiteral("Сколько будет 2+2?")),
                 qPrintable(copied.left(80)));
        // The literal is \int_0^1: a rendered formula has to reach the clipboard as its LaTeX
        // source.
        QVERIFY(copied.contains(QStringLiteral("\\int_0^1")));

        // A second question stopped before any text arrives.
        // The stop button is pressed the moment the empty answer bubble appears.
        bool stopped = false;
        auto press = QObject::connect(chat.get(), &ControllerBase::stateChanged, &screen, [&] {
            const auto& messages = chat->state().messages;
            if (!stopped && !messages.isEmpty() && !messages.last().fromUser &&
                messages.last().message.isEmpty()) {
                // Set before the click, because the click can change the state and enter this
                // handler again; the flag keeps it to one click.
                stopped = true;
                QTest::mouseClick(screen.composer()->sendButton(), Qt::LeftButton);
            }
        });
        field->insertPlainText(QStringLiteral("Ещё вопрос"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(stopped, 5000);
        // The handler refers to locals of this test, so it is cut off while they are still alive.
        QObject::disconnect(press);
        QTRY_VERIFY_WITH_TIMEOUT(!chat->state().inProgress, 10000);
        // Polled separately from inProgress, as the cancellation text may replace the empty answer
        // a little later.
        QTRY_COMPARE_WITH_TIMEOUT(lastAnswer(*chat), QStringLiteral("Запрос был отменен"), 5000);

        chat->newChat();
        QTRY_VERIFY_WITH_TIMEOUT(chat->state().messages.isEmpty(), 5000);
        QVERIFY(!chat->state().selectedChat.has_value());
        QTRY_COMPARE_WITH_TIMEOUT(screen.area(), ChatScreen::Area::hello, 5000);
        // The stopped question's send finishes when the server's "aborted" arrives; let it
        // finish before the controllers go, or its suspended frame would never be freed.
        QTest::qWait(1500);
    }
};

QTEST_MAIN(TestChatEndToEnd)
#include "tst_chat_endtoend.moc"
