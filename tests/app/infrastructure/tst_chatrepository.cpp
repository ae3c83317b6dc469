// SPDX-License-Identifier: MIT
#include "application/use_case/chat/ChatUseCases.h"
#include "application/use_case/chat/SendGptMessageUseCase.h"
#include "application/use_case/gpt_model/GptModelUseCases.h"
#include "core/Errors.h"
#include "domain/model/AnswerRefusal.h"
#include "infrastructure/repository/ChatRepositoryImpl.h"
#include "platform/analytics/AnalyticsClient.h"
#include "support/TestApp.h"
#include "support/TestTimeZone.h"

#include <QTest>

using namespace kavex;
using kavex::test::FakeBackend;
using kavex::test::runTask;

namespace {

// The chat's times are checked to come out in local time, at UTC+3.
const test::TestTimeZone zone("MSK-3");

// Gathers one answer stream: its records, how it ended and the last error. The subscription comes
// last so that it is destroyed before the members its handlers write to.
struct Answer {
    QList<MessageResponse> records;
    int errors = 0;
    std::exception_ptr error;
    bool done = false;
    Subscription subscription;

    // The handlers capture this, so an Answer must not be copied or moved once it follows a
    // stream.
    void follow(const Stream<MessageResponse>& stream) {
        subscription = stream.listen([this](const MessageResponse& r) { records.append(r); },
                                     [this](std::exception_ptr e) {
                                         ++errors;
                                         error = e;
                                     },
                                     [this] { done = true; });
    }
    // True for either kind of ending. Waiting on this instead of done lets a failed answer stop
    // the wait at once, so the following checks show what went wrong.
    [[nodiscard]] bool finished() const { return done || errors > 0; }
};

// Builds the payload of a "chat" event. The times carry a Z, so a local result has to come from a
// conversion: 21:00 UTC is midnight of 2 May at UTC+3.
sio::Value chatValue(bool isNew) {
    return sio::Object{{QStringLiteral("id"), "c-9"},
                       {QStringLiteral("name"), "Новый чат"},
                       {QStringLiteral("createdAt"), "2024-05-01T21:00:00Z"},
                       {QStringLiteral("updatedAt"), "2024-05-01T21:00:00Z"},
                       {QStringLiteral("isNewChat"), isNew}};
}

// The values are positional and must follow the order QuestionRequest expects. The tests vary just
// the prompt and the abort callback.
QuestionRequest question(const QString& prompt, std::function<void()> onAborted = {}) {
    return {std::nullopt,         {},     std::nullopt,        QStringLiteral("m1"),
            std::move(onAborted), prompt, QStringLiteral("u1")};
}

} // namespace

// Each answer test scripts the backend's side of a conversation in onQuery, submits a question
// through the repository and follows the resulting stream with an Answer. Text arrives in
// "message" events and an "end" event closes the answer; the tests cover what happens when that
// sequence is aborted, cut off, refused, malformed or overlapped by another question. The waits
// are generous because a real local connection is involved.
class TestChatRepository : public QObject {
    Q_OBJECT
private slots:
    void answerRecordsCarryTheWholeTextSoFar_data() {
        QTest::addColumn<bool>("newChat");
        QTest::newRow("question opens a chat") << true;
        QTest::newRow("question continues a chat") << false;
    }
    void answerRecordsCarryTheWholeTextSoFar() {
        QFETCH(bool, newChat);
        test::TestApp app;
        app.backend.onQuery([newChat](sio::ServerSocket& socket, const sio::Value& body) {
            // A mismatch leaves just this handler, so no events are sent and the wait below fails
            // as well.
            QCOMPARE(body[QStringLiteral("prompt")].toString(), QStringLiteral("Привет"));
            // Gives no record of its own; the number shows up as the id of the last record.
            FakeBackend::respond(socket, QStringLiteral("msg-id"), 42);
            FakeBackend::respond(socket, QStringLiteral("message"), "A");
            // An event type the client does not know is skipped, neither adding a record nor
            // failing the answer.
            FakeBackend::respond(socket, QStringLiteral("unknown"), "ignored");
            FakeBackend::respond(socket, QStringLiteral("message"), "B");
            FakeBackend::respond(socket, QStringLiteral("chat"), chatValue(newChat));
            socket.emitEvent(QStringLiteral("end"));
        });
        bool aborted = false;
        Answer answer;
        answer.follow(app.get<ChatRepository>()->submitRequest(
            question(QStringLiteral("Привет"), [&] { aborted = true; })));
        QTRY_VERIFY_WITH_TIMEOUT(answer.finished(), 10000);
        QCOMPARE(answer.errors, 0);
        // The three records come from "A", "B" and the chat event. Their texts are "A", "AB" and
        // again "AB", because each record repeats everything received so far.
        QCOMPARE(answer.records.size(), 3);
        QCOMPARE(answer.records[0].response, QStringLiteral("A"));
        QCOMPARE(answer.records[1].response, QStringLiteral("AB"));
        QCOMPARE(answer.records[2].response, QStringLiteral("AB"));
        QCOMPARE(answer.records[2].id, 42);
        QCOMPARE(answer.records[2].question, QStringLiteral("Привет"));
        // The chat event yields a record in both rows, but the chat data is attached only if the
        // backend marks the chat as new.
        QCOMPARE(answer.records[2].chatInfo.has_value(), newChat);
        if (newChat) {
            QVERIFY(!answer.records[2].chatInfo->createdAt.isUtc()); // shown in local time
        }
        // The abort callback belongs to cancelling; a normal end must not call it.
        QVERIFY(!aborted);
        // The client closes its connection after "end".
        QTRY_VERIFY_WITH_TIMEOUT(app.backend.sockets.size() == 1 && app.backend.sockets[0].isNull(),
                                 5000);
    }

    void abortEndsTheStreamAndCallsBack() {
        test::TestApp app;
        // The script never sends "end", so nothing but the cancellation can finish this answer.
        app.backend.onQuery([](sio::ServerSocket& socket, const sio::Value&) {
            FakeBackend::respond(socket, QStringLiteral("msg-id"), 7);
            FakeBackend::respond(socket, QStringLiteral("message"), "partial");
        });
        auto repository = app.get<ChatRepository>();
        int aborted = 0;
        Answer answer;
        answer.follow(repository->submitRequest(question(QStringLiteral("q"), [&] { ++aborted; })));
        // Waiting for the first record makes sure the cancellation meets a running answer and not
        // a connection still being set up.
        QTRY_COMPARE_WITH_TIMEOUT(answer.records.size(), 1, 10000);
        repository->cancelRequest();
        // A cancelled answer ends normally, through done and not through an error. The callback
        // has run exactly once and the backend has received one abort.
        QTRY_VERIFY_WITH_TIMEOUT(answer.done, 10000);
        QCOMPARE(aborted, 1);
        QCOMPARE(app.backend.aborts, 1);
    }

    void unreachableBackendFailsTheAnswerInsteadOfHanging() {
        test::TestApp app;
        // Built by hand so that only the question connection points to a local port where no
        // server is expected, while the chat API still comes from the app.
        auto unreachable = std::make_shared<ChatRepositoryImpl>(
            app.get<ChatApi>(),
            std::make_shared<QueryApi>(
                QStringLiteral("http://127.0.0.1:1"),
                std::chrono::seconds(DeploymentSettings::kDefaultAnswerIdleSeconds)));
        Answer answer;
        // Has to be registered before the question is submitted, since the warning is logged while
        // the connection attempt fails.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("answer connection failed")));
        answer.follow(unreachable->submitRequest(question(QStringLiteral("q"))));
        QTRY_COMPARE_WITH_TIMEOUT(answer.errors, 1, 15000);
        QVERIFY(answer.records.isEmpty());
    }

    void lostConnectionBeforeTheEndFailsTheAnswer() {
        test::TestApp app;
        app.backend.onQuery([](sio::ServerSocket& socket, const sio::Value&) {
            FakeBackend::respond(socket, QStringLiteral("msg-id"), 1);
            FakeBackend::respond(socket, QStringLiteral("message"), "half");
            // Closing without an "end" event is what separates a lost connection from a finished
            // answer.
            socket.disconnect();
        });
        Answer answer;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("answer connection failed")));
        answer.follow(app.get<ChatRepository>()->submitRequest(question(QStringLiteral("q"))));
        QTRY_COMPARE_WITH_TIMEOUT(answer.errors, 1, 10000);
        // The text received before the loss stays delivered; the error follows it and does not
        // replace it.
        QCOMPARE(answer.records.size(), 1);
    }

    void aBackendThatGoesSilentFailsTheAnswerAsALostConnection() {
        test::TestApp app({}, 1);
        // The connection stays open but nothing follows the one message, so no disconnect reports
        // the problem and the client has to notice the silence itself.
        app.backend.onQuery([](sio::ServerSocket& socket, const sio::Value&) {
            FakeBackend::respond(socket, QStringLiteral("msg-id"), 3);
            FakeBackend::respond(socket, QStringLiteral("message"), "and then nothing");
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("went silent")));
        Answer answer;
        answer.follow(app.get<ChatRepository>()->submitRequest(question(QStringLiteral("q"))));
        QTRY_COMPARE_WITH_TIMEOUT(answer.errors, 1, 10000);
        QCOMPARE(answer.records.size(), 1);
        // The error is set by now because errors has reached 1, which rethrow_exception needs. An
        // exception of another type would pass the catch and fail the test.
        try {
            std::rethrow_exception(answer.error);
        } catch (const ApiError& error) {
            QCOMPARE(error.cause(), ApiError::Cause::Timeout);
        }
        // The backend is told to stop the answer nobody waits for any more.
        QTRY_COMPARE_WITH_TIMEOUT(app.backend.aborts, 1, 5000);
    }

    void aRefusalEndsTheAnswerAsAnErrorWithTheBackendsWords() {
        test::TestApp app;
        app.backend.onQuery([](sio::ServerSocket& socket, const sio::Value&) {
            FakeBackend::respond(socket, QStringLiteral("msg-id"), 0);
            // The refusal arrives as an ordinary answer event with a code and a sentence, and
            // "end" still follows it. The answer must fail once, without a record.
            FakeBackend::respond(socket, QStringLiteral("error"),
                                 sio::Object{{QStringLiteral("code"), "chat_not_found"},
                                             {QStringLiteral("message"),
                                              "Сервер не принял вопрос: чат не найден."}});
            socket.emitEvent(QStringLiteral("end"));
        });
        Answer answer;
        answer.follow(app.get<ChatRepository>()->submitRequest(question(QStringLiteral("q"))));
        QTRY_VERIFY_WITH_TIMEOUT(answer.finished(), 10000);
        QCOMPARE(answer.errors, 1);
        QVERIFY(answer.records.isEmpty());
        try {
            std::rethrow_exception(answer.error);
        } catch (const AnswerRefusal& refusal) {
            QCOMPARE(refusal.code(), QStringLiteral("chat_not_found"));
            // The backend's sentence is meant to be read through userMessage().
            QCOMPARE(refusal.userMessage(),
                     QStringLiteral("Сервер не принял вопрос: чат не найден."));
            // what() must stay free of that sentence; the word looked for is part of it.
            QVERIFY(!QString::fromUtf8(refusal.what()).contains(QStringLiteral("чат")));
        }
    }

    void eventsOfAnEarlierQuestionNeverReachTheNewerAnswer() {
        test::TestApp app;
        // Guarded pointers, because the sockets belong to the backend and can be destroyed when a
        // connection closes. The first one stays usable below because its answer has not ended
        // yet.
        QList<QPointer<sio::ServerSocket>> asked;
        app.backend.onQuery(
            [&](sio::ServerSocket& socket, const sio::Value&) { asked.append(&socket); });
        auto repository = app.get<ChatRepository>();
        Answer first;
        Answer second;
        first.follow(repository->submitRequest(question(QStringLiteral("one"))));
        // Waiting here before asking again fixes the order, so asked[0] belongs to "one" and
        // asked[1] to "two".
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 10000);
        second.follow(repository->submitRequest(question(QStringLiteral("two"))));
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, 10000);
        // Sent on the older connection while the newer answer is open. If answers shared their
        // state, this text would turn up in the second answer.
        FakeBackend::respond(*asked[0], QStringLiteral("message"), "late words of one");
        FakeBackend::respond(*asked[1], QStringLiteral("message"), "two");
        asked[1]->emitEvent(QStringLiteral("end"));
        QTRY_VERIFY_WITH_TIMEOUT(second.done, 10000);
        QCOMPARE(second.records.size(), 1);
        QCOMPARE(second.records[0].response, QStringLiteral("two"));
        // A newer question does not cancel the older one, which keeps receiving its own events
        // until its own end.
        asked[0]->emitEvent(QStringLiteral("end"));
        QTRY_VERIFY_WITH_TIMEOUT(first.done, 10000);
        QCOMPARE(first.records.last().response, QStringLiteral("late words of one"));
    }

    void malformedStepsAreDroppedWithoutEndingTheAnswer() {
        test::TestApp app;
        app.backend.onQuery([](sio::ServerSocket& socket, const sio::Value&) {
            // Four events with unusable payloads follow: an id that is text, a message that is a
            // number, a chat whose flag is text and an error that is no object. The last one must
            // not count as a refusal either.
            FakeBackend::respond(socket, QStringLiteral("msg-id"), "not a number");
            FakeBackend::respond(socket, QStringLiteral("message"), 5);
            FakeBackend::respond(socket, QStringLiteral("chat"),
                                 sio::Object{{QStringLiteral("isNewChat"), "yes"}});
            FakeBackend::respond(socket, QStringLiteral("error"), "not an object");
            FakeBackend::respond(socket, QStringLiteral("message"), "ok");
            socket.emitEvent(QStringLiteral("end"));
        });
        // Each ignoreMessage() covers a single message, so one is needed for each of the four
        // dropped events.
        for (int i = 0; i < 4; ++i) {
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("malformed answer event")));
        }
        Answer answer;
        answer.follow(app.get<ChatRepository>()->submitRequest(question(QStringLiteral("q"))));
        QTRY_VERIFY_WITH_TIMEOUT(answer.done, 10000);
        // Only the valid message leaves a record, and its text is not mixed with anything from the
        // dropped events.
        QCOMPARE(answer.records.size(), 1);
        QCOMPARE(answer.records[0].response, QStringLiteral("ok"));
    }

    void chatListFailuresYieldAnEmptyList_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("server error") << 500 << QByteArray("{}");
        // One incomplete element empties the whole list; it is not merely left out.
        QTest::newRow("element without updatedAt")
            << 200
            << QByteArray(R"({"data":[{"id":"1","name":"a","createdAt":"2024-01-01T00:00:00Z"}]})");
        QTest::newRow("data not a list") << 200 << QByteArray(R"({"data":{}})");
    }
    void chatListFailuresYieldAnEmptyList() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        test::TestApp app;
        app.backend.on("GET", QStringLiteral("/chats/u1"),
                       [&](const auto&) { return FakeBackend::json(body, status); });
        // A failure inside getChatsInfo() must not reach the caller as an exception, so an empty
        // result can mean either no chats or a failed request.
        QVERIFY(test::runTaskResult(app.get<ChatRepository>()->getChatsInfo(QStringLiteral("u1")))
                    .isEmpty());
    }

    // Runs the same question twice, first with no model chosen and then with one. The backend
    // counter separates a skipped question from one that was sent.
    void sendUseCaseReportsTheModelAndSkipsWithoutOne() {
        test::TestApp app;
        int queries = 0;
        app.backend.onQuery([&](sio::ServerSocket& socket, const sio::Value& body) {
            ++queries;
            QCOMPARE(body[QStringLiteral("model")].toString(), QStringLiteral("m-7"));
            // Ending without any message is valid: the answer completes with no records.
            socket.emitEvent(QStringLiteral("end"));
        });
        auto send = app.get<SendGptMessageUseCase>();
        Answer none;
        none.follow(send->execute(std::nullopt, {}, std::nullopt, QStringLiteral("q")));
        // Without a model the stream still ends normally, so a caller waiting for the end is not
        // left hanging.
        QTRY_VERIFY_WITH_TIMEOUT(none.done, 5000);
        QCOMPARE(queries, 0);

        // The id given here is the one the handler expects in the query, which shows that the use
        // case takes the model from the stored selection.
        runTask(app.get<ChangeGptModelTypeUseCase>()->execute(
            {QStringLiteral("M"), QStringLiteral("m-7"), QStringLiteral("<svg/>"), 5, 1, false,
             false, std::nullopt}));
        auto analytics = app.get<AnalyticsClient>();
        // Activation matters for the last check: an inactive client queues nothing anyway, so the
        // zero would prove little without it.
        analytics->activate(QString(36, QLatin1Char('k')));
        Answer answer;
        answer.follow(send->execute(std::nullopt, {}, std::nullopt, QStringLiteral("q")));
        QTRY_VERIFY_WITH_TIMEOUT(answer.done, 10000);
        QCOMPARE(queries, 1);
        QCOMPARE(analytics->pendingCount(), 0); // no endpoint configured: nothing queued
    }
};

QTEST_GUILESS_MAIN(TestChatRepository)
#include "tst_chatrepository.moc"
