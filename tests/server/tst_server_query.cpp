// SPDX-License-Identifier: MIT
// The streaming answer channel, driven by the client's own QueryApi.
#include "ServerFixture.h"
#include "app/UserIdentity.h"
#include "infrastructure/api/QueryApi.h"

#include <QJsonArray>
#include <QTest>

using namespace kavex;
using namespace kavex::server;
using namespace kavex::server::testing;

namespace {

// The client's default silence allowance for an answer.
constexpr std::chrono::seconds kAnswerIdle{120};

// Everything one question brought back, in order.
struct Answer {
    // Keeps the connection for as long as the Answer exists; close() is what ends it.
    QueryApi::Connection connection;
    QStringList events; // "msg-id", "message", "chat", "end", "aborted"
    // Stays -1 until "msg-id" arrives. It is the id under which the question and its answer are
    // stored, as the first test checks.
    qint64 messageId = -1;
    QString text;
    // The value of the "chat" response, with the fields id, name and isNewChat.
    sio::Value chat;
    // The value of the "error" response: `code` for programs and `message` for the user.
    sio::Value error;

    // True for any ending, not only a good one. A refused question also closes with "end" after
    // its "error", so tests look at the events as well.
    [[nodiscard]] bool over() const {
        return events.contains(QStringLiteral("end")) || events.contains(QStringLiteral("aborted"));
    }
};

// Asks and returns at once; the Answer fills up while the caller's event loop runs, which the QTRY
// macros take care of. The caller must hold the returned pointer for as long as events can arrive,
// because the handlers use the locked pointer without testing it.
std::shared_ptr<Answer> ask(QueryApi& api, MessageRequestDto request) {
    auto answer = std::make_shared<Answer>();
    answer->connection = api.query(request);
    // The Answer owns the connection and the connection holds the handlers. A shared pointer
    // inside them would close that circle and neither would ever be freed.
    std::weak_ptr<Answer> weak = answer;
    answer->connection->on(QStringLiteral("response"), [weak](const sio::Args& args) {
        auto self = weak.lock();
        const QString type = args.at(0)["type"].toString();
        self->events.append(type);
        if (type == QLatin1String("msg-id")) {
            self->messageId = args.at(0)["value"].toInteger();
        } else if (type == QLatin1String("message")) {
            self->text += args.at(0)["value"].toString();
        } else if (type == QLatin1String("chat")) {
            self->chat = args.at(0)["value"];
        } else if (type == QLatin1String("error")) {
            self->error = args.at(0)["value"];
        }
    });
    // One handler serves both endings. It captures the event name by copy because the loop
    // variable is gone by the time the event fires.
    for (const QString& event : {QStringLiteral("end"), QStringLiteral("aborted")}) {
        answer->connection->on(
            event, [weak, event](const sio::Args&) { weak.lock()->events.append(event); });
    }
    return answer;
}

// Leaves chatId unset, so the server opens a new chat unless the caller fills it in. The userId
// may also be a device key, as in the sign-out test.
MessageRequestDto question(const QString& prompt, const QString& userId = "temp-user-ctest0001") {
    MessageRequestDto request;
    request.prompt = prompt;
    request.userId = userId;
    request.model = QStringLiteral("kavex-demo");
    return request;
}

// Tests call this once they are done with an answer. Called in the middle of one, it is also how a
// test plays a client that simply leaves.
void close(Answer& answer) {
    answer.connection->disconnect();
    answer.connection->destroy();
    answer.connection->dispose();
}

// The eight bytes of the PNG signature and 3000 bytes of filler, 3008 in all. It is no picture
// that could be decoded, so the test that stores it relies on the server judging by the leading
// bytes.
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(3000, '\x42');

} // namespace

// Lets sio::Args be a column type in the table of malformed queries, which QTest stores as
// QVariant.
Q_DECLARE_METATYPE(sio::Args)

class TestServerQuery : public QObject {
    Q_OBJECT

private slots:
    // Follows one question through the whole protocol, compares what was streamed with what the
    // repository holds, and then continues the same chat with a second question.
    void newQuestionStreamsThenOpensAChat() {
        ServerFixture fixture;
        QueryApi api(fixture.origin(), kAnswerIdle);
        auto answer = ask(api, question(QStringLiteral("Что такое интеграл?\nОбъясни")));
        QTRY_VERIFY_WITH_TIMEOUT(answer->over(), 15000);

        QCOMPARE(answer->events.first(), QStringLiteral("msg-id"));
        // More than twenty fragments show that the answer is streamed and not sent in one piece.
        QVERIFY(answer->events.count(QStringLiteral("message")) > 20);
        // The chat is announced just before "end", so a client already knows where the answer
        // belongs when it learns that it is over.
        QCOMPARE(answer->events.at(answer->events.size() - 2), QStringLiteral("chat"));
        QCOMPARE(answer->events.last(), QStringLiteral("end"));
        QVERIFY(answer->messageId > 0);
        // The demo answer quotes the first line of the prompt, which ties the text to this
        // question and not to a fixed reply.
        QVERIFY(answer->text.contains(QStringLiteral("> Что такое интеграл?")));
        QVERIFY(answer->text.contains(QStringLiteral("не ответ ИИ")));
        // One sample of each kind of markup the client has to render: a code block, block and
        // inline formulas, a table, and both kinds of list.
        for (const char* piece : {"```python", "$$", "$E = mc^2$", "| Модель |", "1. ", "- "}) {
            QVERIFY2(answer->text.contains(QString::fromUtf8(piece)), piece);
        }
        QVERIFY(answer->chat["isNewChat"].toBool());
        // The name comes from the first line of the prompt alone: "Что такое интеграл?\nОбъясни"
        // gives "Что такое интеграл?".
        QCOMPARE(answer->chat["name"].toString(), QStringLiteral("Что такое интеграл?"));
        const QString chatId = answer->chat["id"].toString();

        const QList<PairRecord> stored = fixture.server->repository().pairsOf(chatId);
        QCOMPARE(stored.size(), 1);
        // The id announced at the start of the stream is the one in the database, so a client can
        // refer to the pair later, for example in feedback.
        QCOMPARE(stored.front().id, answer->messageId);
        QCOMPARE(stored.front().response, answer->text);
        close(*answer);

        // A follow-up in the same chat reports the existing chat.
        MessageRequestDto next = question(QStringLiteral("А подробнее?"));
        next.chatId = chatId;
        // The earlier pair is sent along as history. The count of two below shows that it is not
        // stored a second time.
        next.history = {MessageResponseDto{answer->messageId, "Что такое интеграл?", answer->text,
                                           std::nullopt, std::nullopt}};
        auto second = ask(api, next);
        QTRY_VERIFY_WITH_TIMEOUT(second->over(), 15000);
        QVERIFY(!second->chat["isNewChat"].toBool(true));
        QCOMPARE(second->chat["id"].toString(), chatId);
        QCOMPARE(fixture.server->repository().pairsOf(chatId).size(), 2);
        // Still one chat after two questions: the follow-up was added to it instead of opening
        // another.
        QCOMPARE(fixture.server->repository().chatsOf("temp-user-ctest0001").size(), 1);
        close(*second);
    }

    // Cancels through the client's own API and checks three things: the stream ends with
    // "aborted", nothing follows it, and the database has exactly the text the client received.
    void abortStopsAtOnceAndKeepsThePartialAnswer() {
        ServerFixture fixture(50);
        QueryApi api(fixture.origin(), kAnswerIdle);
        auto answer = ask(api, question(QStringLiteral("Долгий ответ")));
        // Three fragments make sure there is a partial answer to keep when the cancellation goes
        // out.
        QTRY_VERIFY_WITH_TIMEOUT(answer->events.count(QStringLiteral("message")) >= 3, 10000);
        api.cancelRequest();
        QTRY_VERIFY_WITH_TIMEOUT(answer->over(), 10000);
        QCOMPARE(answer->events.last(), QStringLiteral("aborted"));
        // An aborted answer announces its chat as well, otherwise the client could not find the
        // partial text again. The lookup below uses that id.
        QCOMPARE(answer->events.at(answer->events.size() - 2), QStringLiteral("chat"));
        const int fragments = int(answer->events.count(QStringLiteral("message")));
        // The wait keeps the event loop running, so a fragment still sent after "aborted" would be
        // received and change the count.
        QTest::qWait(200);
        QCOMPARE(answer->events.count(QStringLiteral("message")), fragments);

        const QList<PairRecord> stored =
            fixture.server->repository().pairsOf(answer->chat["id"].toString());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.front().response, answer->text);
        QVERIFY(!answer->text.isEmpty());
        QCOMPARE(fixture.server->runningAnswers(), 0);
        close(*answer);
    }

    // The same test runs once with one socket thread and once with four, so that order and storage
    // hold whether or not the connections share a thread.
    void concurrentAnswersStreamInOrderAndAreStoredOnAnyNumberOfThreads_data() {
        QTest::addColumn<int>("threads");
        QTest::newRow("the main thread") << 1;
        QTest::newRow("four threads") << 4;
    }

    void concurrentAnswersStreamInOrderAndAreStoredOnAnyNumberOfThreads() {
        QFETCH(int, threads);
        ServerFixture fixture(2, {},
                              [threads](ServerConfig& config) { config.socketThreads = threads; });
        QueryApi api(fixture.origin(), kAnswerIdle);
        std::vector<std::shared_ptr<Answer>> answers;
        // Twelve questions are asked without waiting in between, so their answers overlap. Each
        // has its own user and its own prompt, so each opens a separate chat.
        for (int i = 0; i < 12; ++i) {
            answers.push_back(ask(api, question(QStringLiteral("Вопрос %1").arg(i),
                                                QStringLiteral("temp-user-cmany%1").arg(i))));
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(answers.begin(), answers.end(),
                                             [](const auto& answer) { return answer->over(); }),
                                 30000);
        // Collects the announced ids to show that no two simultaneous answers were given the same
        // one; a duplicate would leave fewer than 12 in the set.
        QSet<qint64> ids;
        for (const auto& answer : answers) {
            QCOMPARE(answer->events.first(), QStringLiteral("msg-id"));
            QCOMPARE(answer->events.at(answer->events.size() - 2), QStringLiteral("chat"));
            QCOMPARE(answer->events.last(), QStringLiteral("end"));
            ids.insert(answer->messageId);
            const QList<PairRecord> stored =
                fixture.server->repository().pairsOf(answer->chat["id"].toString());
            QCOMPARE(stored.size(), 1);
            // Equal texts rule out fragments that were lost, reordered or delivered to another
            // question, since the twelve prompts differ.
            QCOMPARE(stored.front().response, answer->text);
            close(*answer);
        }
        QCOMPARE(ids.size(), 12);
        // Retried and not compared once, because the server may need a moment after the last "end"
        // before its count of running answers drops.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.server->runningAnswers(), 0, 10000);
    }

    void aClientThatLeavesMidAnswerStillHasItsPartialAnswerStored() {
        ServerFixture fixture(50);
        QueryApi api(fixture.origin(), kAnswerIdle);
        auto answer = ask(api, question(QStringLiteral("Ухожу"), "temp-user-cleaver"));
        QTRY_VERIFY_WITH_TIMEOUT(answer->events.count(QStringLiteral("message")) >= 2, 10000);
        // Leaves without cancelRequest(), so the server learns of it only from the closed
        // connection.
        close(*answer);
        // Storage is read only after the server has let go of the answer. Before that, the partial
        // text might not be saved yet.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.server->runningAnswers(), 0, 10000);
        const QList<ChatRecord> chats = fixture.server->repository().chatsOf("temp-user-cleaver");
        QCOMPARE(chats.size(), 1);
        // Only checked for not being empty: the server may have produced more fragments than the
        // client received before it closed, so the two texts need not be equal.
        QVERIFY(!fixture.server->repository().pairsOf(chats.front().id).front().response.isEmpty());
    }

    // Follows a picture from the question to the stored pair and from there to the URL in it,
    // which must lead back to this server.
    void aPictureIsStoredAndServedAtItsImageUrl() {
        ServerFixture fixture;
        QueryApi api(fixture.origin(), kAnswerIdle);
        MessageRequestDto request = question(QStringLiteral("Что на картинке?"));
        request.image = ImageDto{kPng, QStringLiteral("a.png")};
        auto answer = ask(api, request);
        QTRY_VERIFY_WITH_TIMEOUT(answer->over(), 15000);
        QCOMPARE(answer->events.last(), QStringLiteral("end"));

        QNetworkAccessManager network;
        const HttpResult pairs =
            send(network, "GET",
                 QUrl(fixture.origin() + "/chat_messages/" + answer->chat["id"].toString()));
        const QString imageUrl =
            pairs.json()["data"].toArray().at(0).toObject().value("image_url").toString();
        QVERIFY(imageUrl.startsWith(fixture.origin() + "/images/"));
        const HttpResult image = send(network, "GET", QUrl(imageUrl));
        QCOMPARE(image.status, 200);
        // The bytes must come back unchanged, so the server may neither convert nor shrink the
        // picture.
        QCOMPARE(image.body, kPng);
        QCOMPARE(image.header("Content-Type"), QByteArray("image/png"));
        close(*answer);
    }

    // Each row breaks one rule and leaves the other fields valid, so the code names the rule that
    // was hit. An empty chatId or file means the field is not sent; `expected` is a piece of the
    // message the user reads.
    void refusedQuestionsTellTheUserAndStoreNothing_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("chatId");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        const QString user = QStringLiteral("temp-user-crefused00001");
        QTest::newRow("unknown model")
            << "gpt-none" << user << QString() << QByteArray() << "unknown_model"
            << "недоступна";
        QTest::newRow("bad user id") << "kavex-demo"
                                     << "u 1;--" << QString() << QByteArray() << "bad_user"
                                     << "пользователя";
        QTest::newRow("bad chat id")
            << "kavex-demo" << user << "../../etc" << QByteArray() << "bad_chat"
            << "чата";
        // The length is given because the text contains a zero byte, where a plain C string would
        // end after three bytes.
        QTest::newRow("not a picture") << "kavex-demo" << user << QString()
                                       << QByteArray("MZ\x90\x00 executable", 15) << "image_kind"
                                       << "не распознана";
        // Starts like a JPEG, so the kind is accepted and only the size is wrong: 3 + 10 ×
        // 1,048,576 = 10,485,763 bytes, three more than 10 MiB.
        QTest::newRow("picture over 10 MiB")
            << "kavex-demo" << user << QString()
            << QByteArray("\xFF\xD8\xFF", 3) + QByteArray(10 << 20, 'x') << "image_too_large"
            << "10 МБ";
        // Far above the limit, yet the client must still get the readable error and not a dropped
        // connection.
        QTest::newRow("picture of 15 MB")
            << "kavex-demo" << user << QString()
            << QByteArray("\xFF\xD8\xFF", 3) + QByteArray(15000000, 'x') << "image_too_large"
            << "10 МБ";
        // The prompt itself is not in the table; the test builds it when it sees this code.
        QTest::newRow("prompt too long")
            << "kavex-demo" << user << QString() << QByteArray() << "prompt_too_long"
            << "слишком длинный";
    }
    void refusedQuestionsTellTheUserAndStoreNothing() {
        QFETCH(QString, model);
        QFETCH(QString, userId);
        QFETCH(QString, chatId);
        QFETCH(QByteArray, file);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        ServerFixture fixture;
        QueryApi api(fixture.origin(), kAnswerIdle);
        // 100,001 Cyrillic letters take two bytes each in UTF-8, so about 200 KB travel for a
        // prompt counted in characters.
        MessageRequestDto request =
            question(code == QLatin1String("prompt_too_long") ? QString(100001, u'я')
                                                              : QStringLiteral("Вопрос"),
                     userId);
        request.model = model;
        if (!chatId.isEmpty()) {
            request.chatId = chatId;
        }
        if (!file.isEmpty()) {
            request.image = ImageDto{file, QStringLiteral("f")};
        }
        auto answer = ask(api, request);
        QTRY_VERIFY_WITH_TIMEOUT(answer->over(), 15000);
        // The whole list is compared: a refused question gets no message id, no text and no chat,
        // only the error and the end.
        QCOMPARE(answer->events, (QStringList{"error", "end"}));
        QCOMPARE(answer->error["code"].toString(), code);
        QVERIFY2(answer->error["message"].toString().contains(expected),
                 qPrintable(answer->error["message"].toString()));
        QVERIFY(answer->text.isEmpty());
        QVERIFY(fixture.server->repository().chatsOf(userId).isEmpty());
        close(*answer);
    }

    // The app sends its device key in the userId field. The server has to store the chat under the
    // account behind the key, and to refuse the key once its device is removed.
    void aDeviceKeyAsksForItsAccountUntilItIsSignedOut() {
        ServerFixture fixture;
        Repository& repository = fixture.server->repository();
        QVERIFY(repository.createAccount(
            {"acc1", "a@example.org", "Анна", QByteArray(32, 'h'), QByteArray(16, 's'), 1000}));
        const QString key = UserIdentity(repository).signIn("acc1", "app");
        QueryApi api(fixture.origin(), kAnswerIdle);
        auto answer = ask(api, question(QStringLiteral("С ключом"), key));
        QTRY_VERIFY_WITH_TIMEOUT(answer->over(), 15000);
        QCOMPARE(answer->events.last(), QStringLiteral("end"));
        QCOMPARE(repository.chatsOf("acc1").size(), 1);
        // Nothing may be filed under the key itself, or the chat would be out of reach from
        // another device of the same account.
        QVERIFY(repository.chatsOf(key).isEmpty());
        close(*answer);

        QVERIFY(repository.removeDevice("acc1", repository.devicesOf("acc1").front().id));
        // After the sign-out both the removed key and the bare account id are tried. The account
        // id is not accepted in place of a key, even though the account still exists.
        for (const QString& userId : {key, QStringLiteral("acc1")}) {
            auto refused = ask(api, question(QStringLiteral("После выхода"), userId));
            QTRY_VERIFY_WITH_TIMEOUT(refused->over(), 15000);
            QCOMPARE(refused->events, (QStringList{"error", "end"}));
            QCOMPARE(refused->error["code"].toString(), QStringLiteral("unknown_user"));
            close(*refused);
        }
        // Still the one chat from before: signing out deletes no chats, and the refused questions
        // added none.
        QCOMPARE(repository.chatsOf("acc1").size(), 1);
    }

    // The intruder knows the real chat id and has a valid user id of their own, so only the
    // ownership check stands in the way.
    void anotherUsersChatCannotBeWrittenTo() {
        ServerFixture fixture;
        const ChatRecord chat =
            fixture.server->repository().createChat("temp-user-cowner", "Чужой", {{"q", "a"}});
        QueryApi api(fixture.origin(), kAnswerIdle);
        MessageRequestDto request = question(QStringLiteral("Влезу"), "temp-user-cintruder");
        request.chatId = chat.id;
        auto answer = ask(api, request);
        QTRY_VERIFY_WITH_TIMEOUT(answer->over(), 15000);
        QCOMPARE(answer->events, (QStringList{"error", "end"}));
        // The code says that the chat is unknown, not that it belongs to someone else, so the
        // asker does not learn from it that the id exists.
        QCOMPARE(answer->error["code"].toString(), QStringLiteral("unknown_chat"));
        // The owner's chat keeps the single pair it was created with.
        QCOMPARE(fixture.server->repository().pairsOf(chat.id).size(), 1);
        close(*answer);
    }

    // The rows go from no argument at all to a body with one wrong type deep inside, so every
    // level of reading the request meets something it does not expect.
    void malformedQueriesNeverBringTheServerDown_data() {
        QTest::addColumn<sio::Args>("args");
        QTest::newRow("no argument") << sio::Args{};
        QTest::newRow("string argument") << sio::Args{sio::Value("hello")};
        QTest::newRow("body is a number") << sio::Args{sio::Object{{"body", 5}}};
        QTest::newRow("prompt is an object")
            << sio::Args{sio::Object{{"body", sio::Object{{"prompt", sio::Object{}},
                                                          {"model", "kavex-demo"},
                                                          {"userId", "temp-user-cmalformed"},
                                                          {"sourceType", "mac"}}}}};
        QTest::newRow("history of numbers")
            << sio::Args{sio::Object{{"body", sio::Object{{"prompt", "q"},
                                                          {"model", "kavex-demo"},
                                                          {"userId", "temp-user-cmalformed"},
                                                          {"chatId", nullptr},
                                                          {"sourceType", "mac"},
                                                          {"history", sio::Array{1, 2}}}}}};
    }
    void malformedQueriesNeverBringTheServerDown() {
        QFETCH(sio::Args, args);
        ServerFixture fixture;
        // Uses the bare socket client because QueryApi builds its requests from a typed record and
        // could not send these.
        sio::Client client(QUrl(QStringLiteral("ws") + fixture.origin().mid(4)));
        QStringList events;
        client.on(QStringLiteral("response"),
                  [&](const sio::Args& reply) { events.append(reply.at(0)["type"].toString()); });
        client.on(QStringLiteral("end"), [&](const sio::Args&) { events.append("end"); });
        client.emitEvent(QStringLiteral("/query"), args);
        // Silence would not be enough: even an unreadable query has to be answered with an error
        // and closed with "end", or a client would wait until its idle limit.
        QTRY_COMPARE_WITH_TIMEOUT(events, (QStringList{"error", "end"}), 10000);
        client.disconnect();
    }
};

QTEST_GUILESS_MAIN(TestServerQuery)
#include "tst_server_query.moc"
