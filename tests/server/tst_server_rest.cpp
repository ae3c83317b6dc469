// SPDX-License-Identifier: MIT
// The REST endpoints as the client sees them: its own endpoint classes send the requests
// and its own wire records read the answers.
#include "ServerFixture.h"
#include "app/UserIdentity.h"
#include "core/Errors.h"
#include "infrastructure/api/ChatApi.h"
#include "infrastructure/api/ConfigApi.h"
#include "infrastructure/api/UserApi.h"
#include "infrastructure/dto/AppConfigDto.h"
#include "infrastructure/dto/ChatInfoDto.h"
#include "infrastructure/dto/GptModelDto.h"
#include "infrastructure/dto/MessageResponseDto.h"
#include "infrastructure/services/ContentInterceptorService.h"

#include <QJsonArray>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <qcorotask.h>

using namespace kavex;
using namespace kavex::server;
using namespace kavex::server::testing;

namespace {

// Runs the task and leaves its result or its exception in the variables of wait(). They are
// references into that function's frame, which stays alive because wait() does not return before
// `done` is set.
template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T>& value, std::exception_ptr& error,
                      QEventLoop& loop, bool& done) {
    try {
        // An exception thrown inside the task comes out of this co_await. It is stored here
        // because it could not pass through the event loop to the test.
        value = co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    // Set before quit() because the task may finish without ever suspending. quit() does nothing
    // to a loop that has not started, so the flag is what tells wait() not to enter it and hang.
    done = true;
    loop.quit();
}

// QCoro::waitFor never returns when the task throws; this one passes the exception on.
template <typename T>
T wait(QCoro::Task<T> task) {
    QEventLoop loop;
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
    // The runner has to be kept in a variable until the end, so that the coroutine is still owned
    // while the loop runs.
    QCoro::Task<> runner = capture(std::move(task), value, error, loop, done);
    if (!done) {
        loop.exec();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    // Without an error the value is always set, since capture() leaves through one of the two
    // paths.
    return std::move(*value);
}

MessageResponse pair(qint64 id, const QString& question, const QString& response) {
    MessageResponse message;
    message.id = id;
    message.question = question;
    message.response = response;
    return message;
}

} // namespace

// Each test gets a fresh server. Requests the app makes itself go through its API classes and
// wait(); malformed or hostile ones, and those whose exact status matters, go through the plain
// send(). Data is often prepared straight in the server's repository.
class TestServerRest : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before every test function and again for every data row, so no row sees the
    // chats or the spent budget of another.
    void init() {
        _fixture = std::make_unique<ServerFixture>();
        _api = std::make_shared<ApiBase>(std::make_shared<ContentInterceptorService>(),
                                         _fixture->origin());
        _chats = std::make_unique<ChatApi>(_api);
    }
    // Runs after a failed test too. The clients go first, so that none of them outlives the server
    // it talks to.
    void cleanup() {
        _chats.reset();
        _api.reset();
        _fixture.reset();
    }

    void modelsAndConfigurationParseAsTheClientExpects() {
        const HttpResponse models = wait(_chats->getModels());
        const QJsonArray list = models.data().toArray();
        // Exactly one model is offered, the demo, and its title has to say that it is no AI.
        QCOMPARE(list.size(), 1);
        const GptModelDto demo = GptModelDto::fromJson(list.at(0).toObject());
        QCOMPARE(demo.id, QStringLiteral("kavex-demo"));
        QVERIFY(demo.title.contains(QStringLiteral("не ИИ")));
        QVERIFY(demo.description && demo.description->contains(QStringLiteral("Демонстрация")));
        QVERIFY(demo.svg.startsWith(QStringLiteral("<svg")));

        // The temporary ConfigApi lives until the end of the full expression, and wait() finishes
        // within it, so the task can use the object throughout.
        const HttpResponse config = wait(ConfigApi(_api).getConfig());
        QCOMPARE(AppConfigDto::fromJson(config.data().toObject()).contactFormShowIn, 0);
    }

    void chatCreatedOnSignInListsRenamesAndRemoves() {
        const QString key = signedInDevice(QStringLiteral("acc1"));
        // The first question starts with spaces and has a second line. The chat name must be its
        // first line, trimmed: "Как сварить кофе?".
        const QList<MessageResponse> moved{
            pair(7, QStringLiteral("  Как сварить кофе?\nподробно"), QStringLiteral("Так.")),
            pair(8, QStringLiteral("А чай?"), QStringLiteral("Иначе."))};
        const ChatInfoDto created =
            ChatInfoDto::fromJson(wait(_chats->createChatOnAuth(key, moved)).data().toObject());
        QCOMPARE(created.name, QStringLiteral("Как сварить кофе?"));

        const QJsonArray listed = wait(_chats->getChats(key)).data().toArray();
        QCOMPARE(listed.size(), 1);
        // The listing has to return the same record as the creation did, field by field as
        // ChatInfoDto compares them.
        QCOMPARE(ChatInfoDto::fromJson(listed.at(0).toObject()), created);
        // Stored under the account, which the key stands for.
        QCOMPARE(_fixture->server->repository().chatsOf(QStringLiteral("acc1")).size(), 1);
        // Another user's list stays empty, so the listing really filters by owner.
        QVERIFY(wait(_chats->getChats(QStringLiteral("temp-user-csomeone")))
                    .data()
                    .toArray()
                    .isEmpty());

        const QJsonArray pairs = wait(_chats->getChatMessages(created.id)).data().toArray();
        QCOMPARE(pairs.size(), 2);
        const MessageResponseDto first = MessageResponseDto::fromJson(pairs.at(0).toObject());
        const MessageResponseDto second = MessageResponseDto::fromJson(pairs.at(1).toObject());
        QCOMPARE(first.response, QStringLiteral("Так."));
        QCOMPARE(second.question, QStringLiteral("А чай?"));
        // The ids 7 and 8 sent by the client are not expected back. What counts is that the stored
        // ids rise in the order of the conversation.
        QVERIFY(first.id < second.id);
        QVERIFY(!first.imageUrl);

        wait(_chats->renameChat(created.id, QStringLiteral("Напитки")));
        const QJsonArray renamed = wait(_chats->getChats(key)).data().toArray();
        QCOMPARE(ChatInfoDto::fromJson(renamed.at(0).toObject()).name, QStringLiteral("Напитки"));

        wait(_chats->removeChat(created.id));
        QVERIFY(wait(_chats->getChats(key)).data().toArray().isEmpty());
        // Removing a chat takes its messages with it: asking for them is an error now, not an
        // empty list.
        QVERIFY_THROWS_EXCEPTION(ApiError, wait(_chats->getChatMessages(created.id)));
    }

    // Signing in before asking anything sends no messages. There is no question to take a name
    // from, so the chat gets the default one.
    void emptySignInConversationStillMakesAChat() {
        const ChatInfoDto created = ChatInfoDto::fromJson(
            wait(_chats->createChatOnAuth(signedInDevice(QStringLiteral("acc2")), {}))
                .data()
                .toObject());
        QCOMPARE(created.name, QStringLiteral("Новый чат"));
    }

    // A profile is reachable only with a device key of an account. A temporary id and the bare
    // account id both get 404, and the bare id opens no chat list either.
    void profileExistsOnlyForWebsiteAccounts() {
        AccountRecord account{QStringLiteral("0123456789abcdef0123456789abcdef"),
                              QStringLiteral("Ann@Example.org"),
                              QStringLiteral("Анна"),
                              QByteArray(32, 'h'),
                              QByteArray(16, 's'),
                              1};
        QVERIFY(_fixture->server->repository().createAccount(account));
        const QString key = UserIdentity(_fixture->server->repository()).signIn(account.id, "app");
        const HttpResponse profile = wait(UserApi(_api).getUser(key));
        // The profile fields sit at the top level of the body, unlike the chat and model answers,
        // which are read through data().
        QCOMPARE(profile.body.toObject().value("email").toString(),
                 QStringLiteral("ann@example.org"));
        QCOMPARE(profile.body.toObject().value("name").toString(), QStringLiteral("Анна"));
        // Written out instead of using QVERIFY_THROWS_EXCEPTION because the status inside the
        // error is checked as well. QFAIL returns from the test, so the catch below does not
        // swallow it.
        try {
            wait(UserApi(_api).getUser(QStringLiteral("temp-user-cmitvfg1s0009ho")));
            QFAIL("an anonymous id has no profile");
        } catch (const ApiError& error) {
            QCOMPARE(error.httpStatus(), 404);
        }
        // The account id itself is no credential.
        QNetworkAccessManager network;
        QCOMPARE(send(network, "GET", QUrl(_fixture->origin() + "/get_info?userId=" + account.id))
                     .status,
                 404);
        QCOMPARE(send(network, "GET", QUrl(_fixture->origin() + "/chats/" + account.id)).status,
                 404);
    }

    void feedbackIsAcceptedOnlyForTheAskersOwnPair() {
        // Writes a finished pair directly to the repository, which gives the feedback a target
        // without streaming an answer first.
        const qint64 pairId = _fixture->server->repository().beginPair(
            QStringLiteral("temp-user-cu1"), QStringLiteral("q"), QStringLiteral("kavex-demo"),
            std::nullopt);
        _fixture->server->repository().completePair(pairId, QStringLiteral("a"), {},
                                                    QStringLiteral("q"));
        // Sent twice in a row: repeating the same feedback has to succeed and not be taken for an
        // error.
        wait(
            _chats->sendNegativeFeedback(QString::number(pairId), QStringLiteral("temp-user-cu1")));
        wait(
            _chats->sendNegativeFeedback(QString::number(pairId), QStringLiteral("temp-user-cu1")));
        // The pair exists but belongs to another user, while the next check uses the right user
        // and an id that does not exist. Both have to fail.
        QVERIFY_THROWS_EXCEPTION(
            ApiError, wait(_chats->sendNegativeFeedback(QString::number(pairId),
                                                        QStringLiteral("temp-user-cu2"))));
        QVERIFY_THROWS_EXCEPTION(
            ApiError, wait(_chats->sendNegativeFeedback(QStringLiteral("999999"),
                                                        QStringLiteral("temp-user-cu1"))));
    }

    // Each row names a request and the status it must get: 400 for input that makes no sense, 404
    // for things that do not exist, 405 for a known path with the wrong method, 413 for too much
    // data.
    void badRequestsGetAJsonErrorAndTheRightStatus_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown route")
            << QByteArray("GET") << "/no/such/thing" << QByteArray() << 404;
        QTest::newRow("wrong method")
            << QByteArray("PATCH") << "/get_models" << QByteArray() << 405;
        QTest::newRow("malformed json")
            << QByteArray("POST") << "/chats" << QByteArray("{\"userId\":") << 400;
        QTest::newRow("body not an object")
            << QByteArray("POST") << "/chats" << QByteArray("[1]") << 400;
        QTest::newRow("messages of wrong type")
            << QByteArray("POST") << "/chats" << QByteArray("{\"userId\":\"u\",\"messages\":{}}")
            << 400;
        QTest::newRow("message without text")
            << QByteArray("POST") << "/chats"
            << QByteArray(
                   "{\"userId\":\"u\",\"messages\":[{\"id\":1,\"question\":5,\"response\":\"\"}]}")
            << 400;
        // Decoded, the id reads x' OR '1'='1. It must be refused for its characters, before any
        // lookup.
        QTest::newRow("user id with quote")
            << QByteArray("GET") << "/chats/x'%20OR%20'1'='1" << QByteArray() << 400;
        // Made of ordinary letters only, so the length of 65 is the one thing to object to.
        QTest::newRow("user id too long")
            << QByteArray("GET") << "/chats/" + QString(65, u'a') << QByteArray() << 400;
        // Three spaces count as no name at all. The next row sends a proper name to the same
        // missing chat and gets 404, so the name is judged before the chat is looked up.
        QTest::newRow("rename to nothing")
            << QByteArray("PUT") << "/chats/abc" << QByteArray("{\"name\":\"   \"}") << 400;
        QTest::newRow("rename missing chat")
            << QByteArray("PUT") << "/chats/abc" << QByteArray("{\"name\":\"x\"}") << 404;
        QTest::newRow("remove missing chat")
            << QByteArray("DELETE") << "/chats/abc" << QByteArray() << 404;
        // The number arrives as a string. The server must not convert it, just as it must not
        // round the 1.5 in the next row.
        QTest::newRow("feedback id not integer")
            << QByteArray("POST") << "/message_quality"
            << QByteArray("{\"userId\":\"u\",\"messageId\":\"12\"}") << 400;
        QTest::newRow("feedback fractional id")
            << QByteArray("POST") << "/message_quality"
            << QByteArray("{\"userId\":\"u\",\"messageId\":1.5}") << 400;
        QTest::newRow("profile without id")
            << QByteArray("GET") << "/get_info?sourceType=mac" << QByteArray() << 400;
        QTest::newRow("image unknown")
            << QByteArray("GET") << "/images/0123" << QByteArray() << 404;
        // The JSON is well formed and the padding alone has 1,100,000 bytes, above the 1,048,576
        // of 1 MiB, so only the size can be the reason for 413.
        QTest::newRow("json over 1 MiB")
            << QByteArray("POST") << "/chats"
            << QByteArray("{\"userId\":\"u\",\"messages\":[],\"pad\":\"") +
                   QByteArray(1100000, 'x') + QByteArray("\"}")
            << 413;
    }
    void badRequestsGetAJsonErrorAndTheRightStatus() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QNetworkAccessManager network;
        const HttpResult result = send(network, method, QUrl(_fixture->origin() + path), body);
        QCOMPARE(result.status, status);
        // Every refusal must carry a JSON object with a text under "error". On failure the first
        // 200 bytes of the body are shown.
        QVERIFY2(result.json().value("error").isString(), result.body.left(200).constData());
    }

    // Four ways of guessing, each through another endpoint. All of them must draw on the same
    // budget, since the refusal is tested on a chat address whatever was guessed.
    void guessingIdsRunsOutOfBudgetPerAddress_data() {
        QTest::addColumn<QString>("guess");
        QTest::newRow("chat ids") << "/chat_messages/%1";
        QTest::newRow("image ids") << "/images/%1";
        QTest::newRow("device keys") << "/get_info?userId=%1";
        QTest::newRow("temporary ids") << "/chats/temp-user-c%1";
    }
    void guessingIdsRunsOutOfBudgetPerAddress() {
        QFETCH(QString, guess);
        // Replaces the server made by init(). _api and _chats still point to the old one, so this
        // test must use only send() with the new origin.
        _fixture = std::make_unique<ServerFixture>(0, QString(), [](ServerConfig& config) {
            config.unknownIdBudget = 3;
            config.unknownIdCoolingSeconds = 120;
        });
        const ChatRecord mine =
            _fixture->server->repository().createChat("temp-user-cmine", "мой", {{"q", "a"}});
        QNetworkAccessManager network;
        // Three misses, with ids starting 0abc, 1abc and 2abc, use up the budget of 3.
        for (int i = 0; i < 3; ++i) {
            const HttpResult miss =
                send(network, "GET",
                     QUrl(_fixture->origin() + guess.arg(QStringLiteral("%1abc").arg(i))));
            // An unknown temporary id gets 200, since such a user simply has no chats yet; the
            // other guesses get 404. Either way it counts as a miss.
            QVERIFY2(miss.status == 404 || miss.status == 200, QByteArray::number(miss.status));
        }
        const HttpResult refused =
            send(network, "GET", QUrl(_fixture->origin() + "/chat_messages/" + mine.id));
        // The chat exists and would normally be served. Refusing right ids too is the point:
        // otherwise a guesser could go on and recognise a hit.
        QCOMPARE(refused.status, 429);
        // This local hides the wait() function above for the rest of the test.
        const int wait = refused.header("Retry-After").toInt();
        // The cooling time is 120 seconds and began a moment ago, so the remaining time must be
        // close to it and never above.
        QVERIFY(wait > 60 && wait <= 120);
        QCOMPARE(send(network, "GET", QUrl(_fixture->origin() + "/chats/temp-user-cmine")).status,
                 429);
        // What needs no id is still served.
        QCOMPARE(send(network, "GET", QUrl(_fixture->origin() + "/get_models")).status, 200);
    }

    // Behind a balancer every client comes from its address: the budget is the forwarded
    // client's, and only when the balancer is trusted.
    void aTrustedBalancerGivesEachClientItsOwnBudget_data() {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("trusted") << true;
        QTest::newRow("not trusted") << false;
    }
    void aTrustedBalancerGivesEachClientItsOwnBudget() {
        QFETCH(bool, trusted);
        // As in the test before, this replaces the fixture, so only its new origin may be used
        // from here on.
        _fixture = std::make_unique<ServerFixture>(0, QString(), [trusted](ServerConfig& config) {
            config.unknownIdBudget = 3;
            if (trusted) {
                config.trustedProxies = {QStringLiteral("127.0.0.0/8")};
            }
        });
        QNetworkAccessManager network;
        // Sends one request on behalf of the given client address and returns the status. It
        // builds the request itself to add the X-Forwarded-For header.
        const auto from = [&](const QByteArray& client, const QString& path) {
            QNetworkRequest request(QUrl(_fixture->origin() + path));
            request.setRawHeader("X-Forwarded-For", client);
            QNetworkReply* reply = network.get(request);
            QSignalSpy done(reply, &QNetworkReply::finished);
            done.wait(10000);
            // Only schedules the deletion for a later turn of the event loop, so the attribute on
            // the next line can still be read.
            reply->deleteLater();
            return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(from("203.0.113.5", QStringLiteral("/chat_messages/%1abc").arg(i)), 404);
        }
        QCOMPARE(from("203.0.113.5", QStringLiteral("/chat_messages/x")), 429);
        QCOMPARE(from("198.51.100.1", QStringLiteral("/chat_messages/x")), trusted ? 404 : 429);
    }

    // Runs against the fixture's default budget. The 600 requests for existing ids must cost
    // nothing, however often they are repeated.
    void everydayUseStaysWithinTheBudget() {
        QNetworkAccessManager network;
        const ChatRecord mine =
            _fixture->server->repository().createChat("temp-user-cmine", "мой", {{"q", "a"}});
        for (int i = 0; i < 300; ++i) {
            QCOMPARE(
                send(network, "GET", QUrl(_fixture->origin() + "/chats/temp-user-cmine")).status,
                200);
            QCOMPARE(
                send(network, "GET", QUrl(_fixture->origin() + "/chat_messages/" + mine.id)).status,
                200);
        }
        // The app asks for the profile of its temporary id at every start.
        for (int i = 0; i < 150; ++i) {
            // Each of these is a 404, but for an id that owns a chat, so it must not be counted as
            // guessing.
            QCOMPARE(
                send(network, "GET", QUrl(_fixture->origin() + "/get_info?userId=temp-user-cmine"))
                    .status,
                404);
        }
        // The last word of the test: after 150 profile misses the user's own chats still open.
        QCOMPARE(send(network, "GET", QUrl(_fixture->origin() + "/chats/temp-user-cmine")).status,
                 200);
    }

    // Eight MiB go to an endpoint that refuses JSON above 1 MiB. The server should stop reading
    // early and not collect the whole body.
    void anEndlessBodyIsCutOffBeforeItFillsMemory() {
        QNetworkAccessManager network;
        const HttpResult result =
            send(network, "POST", QUrl(_fixture->origin() + "/chats"), QByteArray(8 << 20, 'x'));
        // Both outcomes are fine. The client may get to read the 413, or the connection may close
        // while it is still sending, which leaves it without any status.
        QVERIFY(result.status == 413 || result.status == 0);
        // The server is still there for the next client.
        QCOMPARE(send(network, "GET", QUrl(_fixture->origin() + "/get_config")).status, 200);
    }

private:
    // A device key of a new account, as a sign-in on the website hands it to the app.
    QString signedInDevice(const QString& accountId) {
        // The address is made from the account id, so each call within a test needs a different
        // id. The returned key, not the account id, is what the requests have to carry.
        Repository& repository = _fixture->server->repository();
        repository.createAccount({accountId, accountId + "@example.org", "Имя", QByteArray(32, 'h'),
                                  QByteArray(16, 's'), 1000});
        return UserIdentity(repository).signIn(accountId, QStringLiteral("app"));
    }

    std::unique_ptr<ServerFixture> _fixture;
    std::shared_ptr<ApiBase> _api;
    std::unique_ptr<ChatApi> _chats;
};

QTEST_GUILESS_MAIN(TestServerRest)
#include "tst_server_rest.moc"
