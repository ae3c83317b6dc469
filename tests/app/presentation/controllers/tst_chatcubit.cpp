// SPDX-License-Identifier: MIT
#include "core/CopyWith.h"
#include "domain/model/AnswerRefusal.h"
#include "presentation/controllers/ChatCubit.h"
#include "support/FakeRepositories.h"
#include "support/RunTask.h"

#include <QTest>

using namespace kavex;
using namespace kavex::test;

namespace {

// Builds one backend record of a question and answer pair. Tests that stream several records leave
// the chat out of the early ones and name it only in the last.
MessageResponse record(qint64 id, const QString& question, const QString& response,
                       std::optional<ChatInfo> chat = {}) {
    return {id, question, response, std::move(chat), std::nullopt};
}

// The timestamps are fixed, so two calls with the same id give equal values. The comparisons with
// selectedChat depend on that.
ChatInfo chatInfo(const QString& id) {
    const DateTime at = DateTime::parseIso8601(u"2024-05-01T10:00:00Z");
    return {id, QStringLiteral("Чат ") + id, at, at};
}

// Runs a task that is expected to fail and tells whether it did.
template <class T>
bool failed(QCoro::Task<T> task) {
    // Only exceptions derived from std::exception count as the expected failure; anything else
    // escapes into the test.
    try {
        runTask(std::move(task));
    } catch (const std::exception&) {
        return true;
    }
    return false;
}

} // namespace

// Tests ChatCubit with real use cases over fake repositories. A question passes through the send
// delay and then appears in _chats->requests; the test plays the backend by adding records to the
// _chats->answers entry with the same index and closing it. Closing the stream lets the task
// returned by sendMessage() finish, so a test closes or fails each stream before running that task
// to its end. Identity changes go through _users, and shown errors are collected by _notifier.
class TestChatCubit : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeChatRepository> _chats;
    std::shared_ptr<FakeLocalUserRepository> _users;
    std::shared_ptr<FakeGptModelRepository> _models;
    std::shared_ptr<FakeRemoteUserRepository> _remote;
    std::shared_ptr<RecordingNotifier> _notifier;
    // Holds use cases that refer to the fakes, so cleanup() destroys it explicitly while they are
    // all still alive.
    std::unique_ptr<ChatCubit> _cubit;

    ChatCubit& cubit() { return *_cubit; }
    const ChatState& state() { return _cubit->state(); }

    // Sends a question and waits until it has reached the repository.
    QCoro::Task<> ask(const QString& text) {
        // Counting from the current size lets the helper serve later questions too: with one
        // request already made, it waits for the second.
        const size_t before = _chats->requests.size();
        QCoro::Task<> answered = cubit().sendMessage(text);
        // On failure the QTRY macro executes a plain return, which would not compile in a function
        // returning a task, hence the void lambda. The limit of two seconds leaves ample room for
        // the send delay.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(_chats->requests.size(), before + 1, 2000); }();
        return answered;
    }

private slots:
    void init() {
        _chats = std::make_shared<FakeChatRepository>();
        _users = std::make_shared<FakeLocalUserRepository>();
        // The model id is set to a recognisable value so that a test can check that it reaches the
        // request.
        _models = std::make_shared<FakeGptModelRepository>(
            copyWith(GptModel(), [](GptModel& m) { m.id = QStringLiteral("gpt-4o"); }));
        _notifier = std::make_shared<RecordingNotifier>();
        // The current notifier is global, so each test installs its own recorder and cleanup()
        // removes it.
        FeedbackNotifier::setCurrent(_notifier);
        _remote = std::make_shared<FakeRemoteUserRepository>();
        // One instance serves sending, feedback and the move on sign-in, so all three resolve the
        // user id from the same source.
        auto userId = std::make_shared<GetUserIdUseCase>(
            _users, std::make_shared<GenerateTempUserIdUseCase>(_users));
        auto send = std::make_shared<SendGptMessageUseCase>(
            _chats, userId, std::make_shared<GetSelectedGptModelUseCase>(_models),
            std::make_shared<SendUserActionUseCase>(std::make_shared<FakeLoggerRepository>()),
            std::make_shared<GetUserInfoUseCase>(_remote, userId));
        _cubit = std::make_unique<ChatCubit>(
            send, std::make_shared<CancelGptMessageUseCase>(_chats),
            std::make_shared<SendMessageFeedbackUseCase>(_chats, userId),
            std::make_shared<GetChatMessagesUseCase>(_chats),
            std::make_shared<ListenAuthStatusUseCase>(
                _users, std::make_shared<GetAuthStatusUseCase>(_users)),
            std::make_shared<CreateChatOnAuth>(_chats, userId),
            std::make_shared<GetAccountIdUseCase>(_users));
    }

    void cleanup() {
        _cubit.reset();
        // The profile fetch that follows each answer outlives the controller; let it end
        // while the fakes it uses still exist.
        QTest::qWait(20);
        // Cleared only after the wait, so work that ends late still finds the recorder in place.
        FeedbackNotifier::setCurrent(nullptr);
    }

    void questionShowsAtOnceAndTheAnswerGrowsAfterTheDelay() {
        // The image is saved before the question and belongs to the next message only: sending
        // puts it into the user's bubble and clears it from the state.
        cubit().saveImage(QByteArray("png"), QStringLiteral("a.png"));
        QCoro::Task<> answered = cubit().sendMessage(QStringLiteral("Привет"));
        // Checked without running the event loop, so the question must appear during the call
        // itself and not after the delay.
        QCOMPARE(state().messages.size(), 1);
        QVERIFY(state().messages[0].fromUser);
        QCOMPARE(state().messages[0].image,
                 (ImageModel{QByteArray("png"), QStringLiteral("a.png")}));
        QVERIFY(state().inProgress);
        QVERIFY(!state().image);
        // Still within the send delay, so the repository must not have been asked yet.
        QTest::qWait(150);
        QVERIFY(_chats->requests.empty());

        QTRY_COMPARE_WITH_TIMEOUT(_chats->requests.size(), size_t(1), 2000);
        const QuestionRequest& sent = _chats->requests[0];
        QCOMPARE(sent.prompt, QStringLiteral("Привет"));
        QCOMPARE(sent.chatId, std::nullopt);
        // The question being asked is not part of its own history.
        QVERIFY(sent.history.isEmpty());
        QCOMPARE(sent.image->fileName, QStringLiteral("a.png"));
        QCOMPARE(sent.modelId, QStringLiteral("gpt-4o"));
        // By the time the request is out, an empty answer bubble stands at index 1, ready for the
        // text to come.
        QCOMPARE(state().messages.size(), 2);
        QVERIFY(state().messages[1].message.isEmpty());
        QVERIFY(!state().messages[1].fromUser);

        // Each record carries the whole text so far, not an addition: "Здрав" is replaced by
        // "Здравствуйте", not joined to it.
        _chats->answers[0].add(record(42, u"Привет"_qs, u"Здрав"_qs));
        _chats->answers[0].add(record(42, u"Привет"_qs, u"Здравствуйте"_qs));
        QTRY_COMPARE(state().messages[1].message, QStringLiteral("Здравствуйте"));
        // The closing record repeats the text and adds the chat the backend opened, which then
        // becomes the selected chat.
        _chats->answers[0].add(record(42, u"Привет"_qs, u"Здравствуйте"_qs, chatInfo(u"c1"_qs)));
        _chats->answers[0].close();
        runTask(std::move(answered));
        QVERIFY(!state().inProgress);
        QCOMPARE(state().selectedChat, chatInfo(u"c1"_qs));
        // Three records arrived, but they share id 42 and therefore make one pair.
        QCOMPARE(cubit().conversationPairs().size(), 1);

        // The next question goes into the chat just created, with its pair as history.
        QCoro::Task<> second = ask(QStringLiteral("Ещё"));
        QCOMPARE(_chats->requests[1].chatId, std::optional(u"c1"_qs));
        QCOMPARE(_chats->requests[1].history.size(), 1);
        QCOMPARE(_chats->requests[1].history[0].id, 42);
        _chats->answers[1].close();
        runTask(std::move(second));
    }

    void stoppingWithinTheDelaySendsNothing() {
        QCoro::Task<> answered = cubit().sendMessage(QStringLiteral("Привет"));
        // The question is still waiting out the delay, so stopping has to prevent the request
        // rather than cancel it.
        cubit().stopGeneration();
        QVERIFY(!state().inProgress);
        runTask(std::move(answered));
        QTest::qWait(50);
        QVERIFY(_chats->requests.empty());
        // Nothing was sent, so there is nothing to cancel on the backend.
        QCOMPARE(_chats->cancels, 0);
        // The question stays on screen, and no answer bubble was added for it.
        QCOMPARE(state().messages.size(), 1);
    }

    // Covers a stop and a new question within a single delay. The first send must remember that it
    // was stopped, even though the controller is in progress again when its delay runs out.
    void stoppingAgainAndResendingWithinTheDelaySendsOneQuestion() {
        QCoro::Task<> first = cubit().sendMessage(QStringLiteral("Раз"));
        cubit().stopGeneration();
        QCoro::Task<> second = ask(QStringLiteral("Два"));
        runTask(std::move(first));
        // Waits one more full delay, so that a request from the stopped question would have shown
        // up by now.
        QTest::qWait(ChatCubit::kSendDelay.count());
        QCOMPARE(_chats->requests.size(), size_t(1));
        QCOMPARE(_chats->requests[0].prompt, QStringLiteral("Два"));
        _chats->answers[0].close();
        runTask(std::move(second));
    }

    // Each row gives the text the backend stored and the text the bubble must show in the end. The
    // cancellation notice is shown only while the stored text is empty.
    void stoppingBeforeAnyTextKeepsThePairTheBackendStored_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing generated") << ""
                                           << "Запрос был отменен";
        QTest::newRow("text generated before the stop reached the backend") << "поздно"
                                                                            << "поздно";
    }
    void stoppingBeforeAnyTextKeepsThePairTheBackendStored() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCoro::Task<> answered = ask(QStringLiteral("Привет"));
        cubit().stopGeneration();
        // The request is already out, so this stop does reach the backend, unlike one within the
        // delay.
        QCOMPARE(_chats->cancels, 1);
        QVERIFY(!state().inProgress);
        // The notice replaces the empty bubble at once, before the backend has replied, and
        // carries no action buttons.
        QCOMPARE(state().messages.last().message, QStringLiteral("Запрос был отменен"));
        QVERIFY(!state().messages.last().hasActionButtons);

        // The backend stores the pair as far as it got and names the chat it opened.
        if (!stored.isEmpty()) {
            // Text that was generated before the stop took effect still counts: "поздно" has to
            // replace the notice.
            _chats->answers[0].add(record(7, u"Привет"_qs, stored));
        }
        _chats->answers[0].add(record(7, u"Привет"_qs, stored, chatInfo(u"c7"_qs)));
        _chats->answers[0].close();
        runTask(std::move(answered));
        QCOMPARE(state().messages.size(), 2);
        QCOMPARE(state().messages.last().message, shown);
        QCOMPARE(state().selectedChat, chatInfo(u"c7"_qs));
        QCOMPARE(cubit().conversationPairs().size(), 1);
        // The notice exists only on screen. In the first row the bubble reads "Запрос был отменен"
        // while the pair, and later the history, keep the empty response.
        QCOMPARE(cubit().conversationPairs()[0].response, stored);

        // The next question continues that chat with the pair it holds.
        QCoro::Task<> next = ask(QStringLiteral("Ещё"));
        QCOMPARE(_chats->requests[1].chatId, std::optional(u"c7"_qs));
        QCOMPARE(_chats->requests[1].history.size(), 1);
        QCOMPARE(_chats->requests[1].history[0].id, 7);
        QCOMPARE(_chats->requests[1].history[0].response, stored);
        _chats->answers[1].close();
        runTask(std::move(next));
    }

    // A stopped answer still has to be stored before the next question can name its chat and
    // include its pair. The second question is therefore held back until the first stream ends.
    void askingAgainAfterAStopContinuesTheStoppedAnswersChat() {
        QCoro::Task<> first = ask(QStringLiteral("Первый"));
        _chats->answers[0].add(record(5, u"Первый"_qs, u"нач"_qs));
        QTRY_COMPARE(state().messages.last().message, QStringLiteral("нач"));
        cubit().stopGeneration();

        // Sent directly and not through ask(), which would wait for a request that is deliberately
        // held back here.
        QCoro::Task<> second = cubit().sendMessage(QStringLiteral("Второй"));
        // Past the send delay the question waits for the stopped answer to be stored.
        QTest::qWait(ChatCubit::kSendDelay.count() * 2);
        QCOMPARE(_chats->requests.size(), size_t(1));
        QVERIFY(state().inProgress);
        // Only this record tells which chat the stopped answer belongs to. Had the second question
        // gone out earlier, it would have had no chat id and would have opened another chat.
        _chats->answers[0].add(record(5, u"Первый"_qs, u"нач"_qs, chatInfo(u"c5"_qs)));
        _chats->answers[0].close();
        QTRY_COMPARE_WITH_TIMEOUT(_chats->requests.size(), size_t(2), 2000);
        QCOMPARE(_chats->requests[1].prompt, QStringLiteral("Второй"));
        QCOMPARE(_chats->requests[1].chatId, std::optional(u"c5"_qs));
        QCOMPARE(_chats->requests[1].history.size(), 1);
        QCOMPARE(_chats->requests[1].history[0].id, 5);
        runTask(std::move(first));
        QCOMPARE(state().selectedChat, chatInfo(u"c5"_qs));
        QVERIFY(state().inProgress); // the stopped answer's end does not end the next one

        _chats->answers[1].add(record(6, u"Второй"_qs, u"ответ"_qs));
        _chats->answers[1].add(record(6, u"Второй"_qs, u"ответ"_qs));
        _chats->answers[1].close();
        runTask(std::move(second));
        QVERIFY(!state().inProgress);
        QStringList texts;
        // Marks user messages with "> " so that one comparison covers both the order and the
        // sender.
        for (const Message& m : state().messages) {
            texts.append((m.fromUser ? u"> "_qs : u""_qs) + m.message);
        }
        QCOMPARE(texts, (QStringList{u"> Первый"_qs, u"нач"_qs, u"> Второй"_qs, u"ответ"_qs}));
        QCOMPARE(cubit().conversationPairs().size(), 2);
    }

    // Text already received is the answer: it is neither replaced by the notice nor dropped, and
    // its pair can be rated.
    void stoppingAPartialAnswerKeepsIt() {
        QCoro::Task<> answered = ask(QStringLiteral("Привет"));
        _chats->answers[0].add(record(7, u"Привет"_qs, u"Част"_qs));
        QTRY_COMPARE(state().messages.last().message, QStringLiteral("Част"));
        cubit().stopGeneration();
        QCOMPARE(state().messages.last().message, QStringLiteral("Част"));
        _chats->answers[0].close();
        runTask(std::move(answered));
        QCOMPARE(cubit().conversationPairs().size(), 1);
        QVERIFY(cubit().canSendFeedback());
    }

    // A stream that closes without a record is not an error. The task succeeds, but with no record
    // there is no pair to keep.
    void anAnswerWithoutRecordsLeavesTheEmptyBubble() {
        QCoro::Task<> answered = ask(QStringLiteral("Привет"));
        _chats->answers[0].close();
        runTask(std::move(answered));
        QVERIFY(!state().inProgress);
        QCOMPARE(state().messages.size(), 2);
        QVERIFY(state().messages[1].message.isEmpty());
        QVERIFY(cubit().conversationPairs().isEmpty());
    }

    void aFailingAnswerShowsTheErrorRemovesTheBubbleAndAllowsSendingAgain_data() {
        QTest::addColumn<bool>("partial");
        QTest::newRow("before any text") << false;
        QTest::newRow("after part of the answer") << true;
    }
    // The failure has to undo the answer completely, including text already shown, while the
    // user's question stays on screen.
    void aFailingAnswerShowsTheErrorRemovesTheBubbleAndAllowsSendingAgain() {
        QFETCH(bool, partial);
        QCoro::Task<> answered = ask(QStringLiteral("Привет"));
        if (partial) {
            _chats->answers[0].add(record(7, u"Привет"_qs, u"Част"_qs));
            QTRY_COMPARE(state().messages.last().message, QStringLiteral("Част"));
        }
        _chats->answers[0].addError(std::make_exception_ptr(
            ApiError(ApiError::Cause::Network, 0, QStringLiteral("connection lost"))));
        // The error is shown to the user and also passed on to whoever awaits the task.
        QVERIFY(failed(std::move(answered)));
        // The user sees a general message, not the technical "connection lost" text of the
        // exception.
        QCOMPARE(_notifier->errors, QStringList{QStringLiteral("Что-то пошло не так")});
        QCOMPARE(state().messages.size(), 1);
        QVERIFY(state().messages[0].fromUser);
        QVERIFY(!state().inProgress);
        QVERIFY(cubit().conversationPairs().isEmpty());

        // The failed attempt must leave no state behind that would block or delay the next
        // question.
        QCoro::Task<> again = ask(QStringLiteral("Ещё раз"));
        _chats->answers[1].close();
        runTask(std::move(again));
    }

    void eventsOfAnOutdatedQuestionNeverReachTheNextConversation_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("new chat") << "newChat";
        QTest::newRow("another chat opened") << "selectChat";
    }
    void eventsOfAnOutdatedQuestionNeverReachTheNextConversation() {
        QFETCH(QString, action);
        // Chat c2 holds exactly one pair, which is why the final count is 1 after selectChat and 0
        // after newChat.
        _chats->chatMessages[u"c2"_qs] = {record(1, u"Старый вопрос"_qs, u"Старый ответ"_qs)};
        QCoro::Task<> first = ask(QStringLiteral("Первый"));
        _chats->answers[0].add(record(5, u"Первый"_qs, u"нач"_qs));
        QTRY_COMPARE(state().messages.last().message, QStringLiteral("нач"));

        if (action == u"newChat") {
            cubit().newChat();
            QCOMPARE(_chats->cancels, 1); // the abandoned answer is stopped on the backend too
        } else {
            runTask(cubit().selectChat(chatInfo(u"c2"_qs)));
        }
        // A copy is needed, because state() returns a reference to the live state and comparing
        // that with itself would prove nothing.
        const ChatState after = state();
        // This late record carries both a longer text and a chat, so applying any of it would
        // change the messages or the selected chat.
        _chats->answers[0].add(
            record(5, u"Первый"_qs, u"начало старого ответа"_qs, chatInfo(u"old"_qs)));
        _chats->answers[0].close();
        runTask(std::move(first));
        QTest::qWait(20);
        QCOMPARE(state(), after);
        QCOMPARE(cubit().conversationPairs().size(), action == u"selectChat" ? 1 : 0);
    }

    void openingAChatShowsItsPairsAndTheSameChatAgainDoesNothing() {
        _chats->chatMessages[u"c1"_qs] = {record(1, u"В1"_qs, u"О1"_qs),
                                          record(2, u"В2"_qs, u"О2"_qs)};
        // The image belongs to the second pair. Each pair becomes two messages, so its question is
        // message 2 in the list checked below.
        _chats->chatMessages[u"c1"_qs][1].imageUrl = QStringLiteral("https://example.org/a.png");
        QCoro::Task<> opening = cubit().selectChat(chatInfo(u"c1"_qs));
        // The loading flag is set during the call, before the messages have arrived.
        QVERIFY(state().chatLoading);
        QVERIFY(cubit().chatActivated());
        runTask(std::move(opening));
        QVERIFY(!state().chatLoading);
        QCOMPARE(state().selectedChat->id, QStringLiteral("c1"));
        QStringList texts;
        for (const Message& m : state().messages) {
            texts.append((m.fromUser ? u"> "_qs : u""_qs) + m.message);
        }
        QCOMPARE(texts, (QStringList{u"> В1"_qs, u"О1"_qs, u"> В2"_qs, u"О2"_qs}));
        QCOMPARE(state().messages[2].imageUrl, std::optional(u"https://example.org/a.png"_qs));
        QCOMPARE(cubit().conversationPairs().size(), 2);

        const ChatState opened = state();
        // Selecting the open chat again must neither reload it nor alter the state.
        runTask(cubit().selectChat(chatInfo(u"c1"_qs)));
        QCOMPARE(state(), opened);
    }

    void aChatThatFailsToLoadLeavesThePreviousConversationUsable() {
        _chats->chatMessages[u"c1"_qs] = {record(1, u"В1"_qs, u"О1"_qs)};
        runTask(cubit().selectChat(chatInfo(u"c1"_qs)));
        const ChatState before = state();

        // The fake has no entry for "missing", so loading it fails.
        QVERIFY(failed(cubit().selectChat(chatInfo(u"missing"_qs))));
        // The whole state is compared, so the previous chat, its messages and the cleared loading
        // flag must all be back.
        QCOMPARE(state(), before);
        QVERIFY(!state().chatLoading);
        QCOMPARE(_notifier->errors, QStringList{QStringLiteral("Что-то пошло не так")});
        // The pairs are kept apart from the visible state and must survive too, since they supply
        // the history of the next question.
        QCOMPARE(cubit().conversationPairs().size(), 1);
    }

    void theLatestChatActionWinsOverOverlappingLoads_data() {
        QTest::addColumn<bool>("olderFailsLast");
        QTest::newRow("a newer load fails while an older one is still out") << false;
        QTest::newRow("an older load fails after a newer one showed its chat") << true;
    }
    // Two loads overlap, and only the latest action may decide what is shown, whichever finishes
    // last. In one row the newer load fails and the older then succeeds; in the other the newer
    // succeeds and the older then fails.
    void theLatestChatActionWinsOverOverlappingLoads() {
        QFETCH(bool, olderFailsLast);
        _chats->chatMessages[u"a"_qs] = {record(1, u"ВА"_qs, u"ОА"_qs)};
        _chats->chatMessages[u"b"_qs] = {record(2, u"ВБ"_qs, u"ОБ"_qs)};
        runTask(cubit().selectChat(chatInfo(u"a"_qs)));
        const ChatState shownA = state();

        // The older load is slow; "x" exists only in the first order.
        if (!olderFailsLast) {
            _chats->chatMessages[u"x"_qs] = {record(9, u"ВХ"_qs, u"ОХ"_qs)};
        }
        // The delay keeps this load pending while the second one starts and finishes.
        _chats->messageDelays[u"x"_qs] = 100ms;
        QCoro::Task<> older = cubit().selectChat(chatInfo(u"x"_qs));
        if (olderFailsLast) {
            runTask(cubit().selectChat(chatInfo(u"b"_qs)));
            const ChatState shownB = state();
            QCOMPARE(shownB.selectedChat, chatInfo(u"b"_qs));
            // The outdated task still reports its failure to the awaiting code, but neither the
            // screen nor the notifier may show it.
            QVERIFY(failed(std::move(older)));
            QTest::qWait(20);
            QCOMPARE(state(), shownB);
            QVERIFY(_notifier->errors.isEmpty());
            QCOMPARE(cubit().conversationPairs()[0].id, 2);
        } else {
            QVERIFY(failed(cubit().selectChat(chatInfo(u"missing"_qs))));
            // The state to return to is chat a, not the loading state of x that was current when
            // the newer load began.
            QCOMPARE(state(), shownA); // what was on screen before both loads
            // This load succeeds, but it was superseded, so x must not appear even though the
            // newer load failed.
            runTask(std::move(older));
            QCOMPARE(state(), shownA);
            QCOMPARE(cubit().conversationPairs()[0].id, 1);
            // The next request shows that the chat id and the history were restored together with
            // the visible messages.
            QCoro::Task<> next = ask(QStringLiteral("Ещё"));
            QCOMPARE(_chats->requests[0].chatId, std::optional(u"a"_qs));
            QCOMPARE(_chats->requests[0].history.size(), 1);
            QCOMPARE(_chats->requests[0].history[0].id, 1);
            _chats->answers[0].close();
            runTask(std::move(next));
        }
    }

    // Asking a question counts as choosing the conversation on screen, so it overrides a chat load
    // that is still pending.
    void aQuestionAskedWhileAChatLoadsStaysInTheConversationShown() {
        _chats->chatMessages[u"a"_qs] = {record(1, u"ВА"_qs, u"ОА"_qs)};
        _chats->chatMessages[u"x"_qs] = {record(9, u"ВХ"_qs, u"ОХ"_qs)};
        runTask(cubit().selectChat(chatInfo(u"a"_qs)));
        _chats->messageDelays[u"x"_qs] = 100ms;
        QCoro::Task<> loading = cubit().selectChat(chatInfo(u"x"_qs));
        QCoro::Task<> next = ask(QStringLiteral("Ещё"));
        QCOMPARE(_chats->requests[0].chatId, std::optional(u"a"_qs));
        QCOMPARE(_chats->requests[0].history[0].id, 1);
        // The load now completes, and its result must not replace the chat in which the question
        // was asked.
        runTask(std::move(loading));
        QCOMPARE(state().selectedChat, chatInfo(u"a"_qs));
        QVERIFY(!state().chatLoading);
        _chats->answers[0].close();
        runTask(std::move(next));
    }

    void anOutdatedLoadIsDropped() {
        _chats->chatMessages[u"slow"_qs] = {record(1, u"Медленный"_qs, u"ответ"_qs)};
        _chats->messageDelays[u"slow"_qs] = 100ms;
        QCoro::Task<> opening = cubit().selectChat(chatInfo(u"slow"_qs));
        cubit().newChat();
        // The flag has to fall at once, because the outdated load will no longer be allowed to
        // clear it.
        QVERIFY(!state().chatLoading);
        // The load finishes normally and only its result is discarded.
        runTask(std::move(opening));
        QVERIFY(state().messages.isEmpty());
        QVERIFY(!state().selectedChat);
        QVERIFY(cubit().conversationPairs().isEmpty());
    }

    void feedbackIsOfferedOncePerPair() {
        // Without any pair there is nothing to rate.
        QVERIFY(!cubit().canSendFeedback());
        QCoro::Task<> answered = ask(QStringLiteral("Привет"));
        _chats->answers[0].add(record(42, u"Привет"_qs, u"Ответ"_qs));
        _chats->answers[0].close();
        runTask(std::move(answered));
        QVERIFY(cubit().canSendFeedback());
        cubit().sendNegativeFeedback();
        // The offer is withdrawn during the call, before the request has reached the repository,
        // so a second press cannot report the pair twice.
        QVERIFY(!cubit().canSendFeedback());
        // The fake notes the id of the rated pair as text, and the report arrives asynchronously.
        QTRY_COMPARE(_chats->feedback, QStringList{QStringLiteral("42")});

        QCoro::Task<> next = ask(QStringLiteral("Ещё"));
        _chats->answers[1].add(record(43, u"Ещё"_qs, u"Ответ"_qs));
        _chats->answers[1].close();
        runTask(std::move(next));
        // The block applies to the rated pair only; pair 43 can be rated again.
        QVERIFY(cubit().canSendFeedback());
    }

    // Id 0 marks a pair the backend did not store. It may be shown, but it must not be referred to
    // in any later request.
    void aPairWithoutABackendIdIsNeitherHistoryNorReported() {
        QCoro::Task<> first = ask(QStringLiteral("Раз"));
        _chats->answers[0].add(record(41, u"Раз"_qs, u"Один"_qs, chatInfo(u"c1"_qs)));
        _chats->answers[0].close();
        runTask(std::move(first));
        QCoro::Task<> unstored = ask(QStringLiteral("Два"));
        _chats->answers[1].add(record(0, u"Два"_qs, u"Не сохранено"_qs));
        _chats->answers[1].close();
        runTask(std::move(unstored));
        QVERIFY(!cubit().canSendFeedback());
        // Called although feedback is not offered, to show that the method itself refuses and does
        // not rely on a hidden button.
        cubit().sendNegativeFeedback();
        QTest::qWait(20);
        QVERIFY(_chats->feedback.isEmpty());

        QCoro::Task<> next = ask(QStringLiteral("Три"));
        // Two questions have been answered by now, but only the pair with id 41 is sent along.
        QCOMPARE(_chats->requests[2].history.size(), 1);
        QCOMPARE(_chats->requests[2].history[0].id, 41);
        _chats->answers[2].close();
        runTask(std::move(next));
    }

    // A refusal carries text meant for the user, so it is shown word for word, whereas a network
    // error is replaced by a general message.
    void aRefusalShowsTheBackendsWordsAsAnError() {
        QCoro::Task<> answered = ask(QStringLiteral("Привет"));
        _chats->answers[0].addError(std::make_exception_ptr(
            AnswerRefusal(u"chat_not_found"_qs, u"Сервер не принял вопрос: чат не найден."_qs)));
        QVERIFY(failed(std::move(answered)));
        QCOMPARE(_notifier->errors, QStringList{u"Сервер не принял вопрос: чат не найден."_qs});
        QCOMPARE(state().messages.size(), 1); // no answer bubble holds the refusal
        QVERIFY(!state().inProgress);
    }

    void signingInMovesTheAnonymousConversationIntoTheAccount() {
        QCoro::Task<> answered = ask(QStringLiteral("Привет"));
        _chats->answers[0].add(record(42, u"Привет"_qs, u"Ответ"_qs));
        _chats->answers[0].close();
        runTask(std::move(answered));

        // Set before signing in, because the move can start as soon as the new identity is
        // noticed.
        _chats->chatOnAuth = chatInfo(u"account-chat"_qs);
        runTask(_users->setRealUserId(u"acc1"_qs));
        QTRY_COMPARE(state().selectedChat, _chats->chatOnAuth);
        QCOMPARE(_chats->movedConversations.size(), 1);
        // The first index picks the moved conversation, the second a pair within it.
        QCOMPARE(_chats->movedConversations[0][0].id, 42);

        // Signing out keeps the temporary id (skippedLogin): the account's chat goes.
        runTask(_users->setRealUserId(std::nullopt));
        QTRY_VERIFY(!state().selectedChat);
        QVERIFY(state().messages.isEmpty());
        QVERIFY(cubit().conversationPairs().isEmpty());
        QCOMPARE(_users->tempId, std::optional(u"temp-user-c1"_qs));
    }

    void aChangeOfAccountLeavesAChatOfTheIdentityNowInUse_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("sign-out") << "signOut";
        QTest::newRow("another account") << "otherAccount";
    }
    // Any change away from acc1 must clear its chat, whether the user becomes anonymous or signs
    // in as someone else.
    void aChangeOfAccountLeavesAChatOfTheIdentityNowInUse() {
        QFETCH(QString, change);
        runTask(_users->setRealUserId(u"acc1"_qs));
        QTest::qWait(20); // the sign-in reaches the controller before the chat is opened
        _chats->chatMessages[u"acc-chat"_qs] = {record(1, u"Мой вопрос"_qs, u"Мой ответ"_qs)};
        runTask(cubit().selectChat(chatInfo(u"acc-chat"_qs)));
        QCOMPARE(state().messages.size(), 2);

        runTask(
            _users->setRealUserId(change == u"signOut" ? std::nullopt : std::optional(u"acc2"_qs)));
        QTRY_VERIFY(!state().selectedChat);
        QVERIFY(state().messages.isEmpty());
        QVERIFY(cubit().conversationPairs().isEmpty());
        QVERIFY(_chats->movedConversations.isEmpty()); // an account's chat is never moved

        // The next question starts a chat of the identity now in use.
        QCoro::Task<> next = ask(QStringLiteral("Гость"));
        QCOMPARE(_chats->requests[0].chatId, std::nullopt);
        QVERIFY(_chats->requests[0].history.isEmpty());
        // The visible state alone would not prove the change, so the user id of the next request
        // is checked as well.
        QCOMPARE(_chats->requests[0].userId,
                 change == u"signOut" ? u"temp-user-c1"_qs : u"acc2"_qs);
        _chats->answers[0].close();
        runTask(std::move(next));
    }

    void signingInWhileAnAnswerStreamsMovesThatPairWithTheOthers_data() {
        QTest::addColumn<bool>("earlierPair");
        QTest::newRow("first answer of a new conversation") << false;
        QTest::newRow("answer after an earlier pair") << true;
    }
    // Signing in during an answer must delay the move until that answer is complete, or its pair
    // would be left behind in the anonymous conversation.
    void signingInWhileAnAnswerStreamsMovesThatPairWithTheOthers() {
        QFETCH(bool, earlierPair);
        if (earlierPair) {
            QCoro::Task<> answered = ask(QStringLiteral("Раньше"));
            // The earlier question exists in one row only, so the index of the current answer
            // varies and back() is used throughout.
            _chats->answers.back().add(
                record(41, u"Раньше"_qs, u"Было"_qs, chatInfo(u"anon-chat"_qs)));
            _chats->answers.back().close();
            runTask(std::move(answered));
        }
        QCoro::Task<> answered = ask(QStringLiteral("Привет"));
        // The question went out under the temporary id before the sign-in.
        QCOMPARE(_chats->requests.back().userId, u"temp-user-c1"_qs);
        _chats->answers.back().add(record(42, u"Привет"_qs, u"Отв"_qs));
        QTRY_COMPARE(state().messages.last().message, QStringLiteral("Отв"));

        _chats->chatOnAuth = chatInfo(u"account-chat"_qs);
        runTask(_users->setRealUserId(u"acc1"_qs));
        QTest::qWait(20);
        QVERIFY(_chats->movedConversations.isEmpty()); // not before the pair is complete
        // The backend names a chat only when this answer opened one. With an earlier pair the
        // conversation already belongs to anon-chat, so the record carries none.
        _chats->answers.back().add(
            record(42, u"Привет"_qs, u"Ответ"_qs,
                   earlierPair ? std::nullopt : std::optional(chatInfo(u"anon-new"_qs))));
        _chats->answers.back().close();
        runTask(std::move(answered));
        QTRY_COMPARE(state().selectedChat, _chats->chatOnAuth);
        // All pairs have to travel in one move; a separate move per pair would split the
        // conversation.
        QCOMPARE(_chats->movedConversations.size(), 1);
        QList<qint64> moved;
        for (const MessageResponse& pair : _chats->movedConversations[0]) {
            moved.append(pair.id);
        }
        // Order matters: the earlier pair 41 comes before 42.
        QCOMPARE(moved, earlierPair ? (QList<qint64>{41, 42}) : (QList<qint64>{42}));

        // The next question goes out as the account into the account's chat.
        QCoro::Task<> next = ask(QStringLiteral("Дальше"));
        QCOMPARE(_chats->requests.back().userId, u"acc1"_qs);
        QCOMPARE(_chats->requests.back().chatId, std::optional(u"account-chat"_qs));
        // The moved pairs stay available as history: two if there was an earlier pair, otherwise
        // one.
        QCOMPARE(_chats->requests.back().history.size(), moved.size());
        _chats->answers.back().close();
        runTask(std::move(next));
    }

    void aQuestionAskedWhileTheConversationMovesGoesIntoTheAccountsChat() {
        QCoro::Task<> answered = ask(QStringLiteral("Привет"));
        _chats->answers[0].add(record(42, u"Привет"_qs, u"Ответ"_qs, chatInfo(u"anon-chat"_qs)));
        _chats->answers[0].close();
        runTask(std::move(answered));

        _chats->chatOnAuth = chatInfo(u"account-chat"_qs);
        runTask(_users->setRealUserId(u"acc1"_qs));
        // Asked without waiting for the move to finish. The request must still name account-chat,
        // not the anon-chat that was selected when the question was typed.
        QCoro::Task<> next = ask(QStringLiteral("Сразу"));
        QCOMPARE(_chats->requests[1].chatId, std::optional(u"account-chat"_qs));
        _chats->answers[1].close();
        runTask(std::move(next));
    }

    void aFailedMoveLeavesANewChatForTheAccount() {
        QCoro::Task<> answered = ask(QStringLiteral("Привет"));
        _chats->answers[0].add(record(42, u"Привет"_qs, u"Ответ"_qs, chatInfo(u"anon-chat"_qs)));
        _chats->answers[0].close();
        runTask(std::move(answered));

        // Announces the expected warning. Qt Test also fails the test if the message never
        // appears, so this checks that the failure is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not be moved"_qs));
        runTask(_users->setRealUserId(u"acc1"_qs)); // chatOnAuth unset: the move fails
        QTRY_COMPARE(_chats->movedConversations.size(), 1);
        // The anonymous chat must not stay selected when the move fails, because the next question
        // will be sent as the account.
        QTRY_VERIFY(!state().selectedChat);
        QVERIFY(cubit().conversationPairs().isEmpty());
    }

    void signingInWithAnEmptyConversationSendsNothing() {
        runTask(_users->setRealUserId(u"acc1"_qs));
        // Nothing is expected to happen, so a fixed wait gives a wrongly started move time to show
        // up.
        QTest::qWait(30);
        QVERIFY(_chats->movedConversations.isEmpty());
        QCOMPARE(state(), ChatState{});
    }

    void aClosedOrDestroyedControllerIgnoresTheAnswerStillStreaming_data() {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("closed") << false;
        QTest::newRow("destroyed") << true;
    }
    // Coroutines started by the controller can outlive it. After close() or destruction they must
    // still run to their end, without using the controller and without sending anything new.
    void aClosedOrDestroyedControllerIgnoresTheAnswerStillStreaming() {
        QFETCH(bool, destroy);
        QCoro::Task<> answered = ask(QStringLiteral("Привет"));
        QCoro::Task<> delayed = cubit().sendMessage(QStringLiteral("в паузе"));
        if (destroy) {
            _cubit.reset();
        } else {
            cubit().close();
        }
        // The stream belongs to the fake repository, so it can still deliver after the controller
        // is gone.
        _chats->answers[0].add(record(1, u"Привет"_qs, u"текст"_qs));
        _chats->answers[0].close();
        // Both tasks have to finish without throwing; a hanging one would block the test here.
        runTask(std::move(answered));
        runTask(std::move(delayed));
        // Only the first question reached the repository; the one sent just before closing never
        // did.
        QCOMPARE(_chats->requests.size(), size_t(1));
    }
};

// The coroutines and timers need an event loop but no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestChatCubit)
#include "tst_chatcubit.moc"
