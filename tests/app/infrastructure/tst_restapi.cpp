// SPDX-License-Identifier: MIT
#include "core/Errors.h"
#include "infrastructure/api/ChatApi.h"
#include "infrastructure/api/ConfigApi.h"
#include "infrastructure/api/UserApi.h"
#include "support/TestApp.h"

#include <QTest>

using namespace kavex;
using kavex::test::FakeBackend;
using kavex::test::runTask;

// Drives the API classes against a scripted backend and checks both directions: the requests they
// send, and what replies and failures turn into. A test builds a TestApp, scripts replies with
// backend.on, takes an API object from the app and runs its task to the end with runTask. The
// backend records what it receives in requests, so the order of calls in a test gives the indexes
// it checks later. A script has to be in place before the call that needs it, because a request
// without one ends in ApiError.
class TestRestApi : public QObject {
    Q_OBJECT
private slots:
    void endpointsSendTheirPathsQueriesAndBodies() {
        test::TestApp app;
        auto chats = app.get<ChatApi>();
        // Paths are written as the backend records them, percent-encoded and without their query:
        // the id u/1 arrives as u%2F1.
        for (const char* path :
             {"/chats/u%2F1", "/chats", "/chats/c1", "/get_models", "/message_quality", "/get_info",
              "/get_config", "/chat_messages/c1"}) {
            // With all four methods scripted, a call that used the wrong one would still get its
            // reply. The method checks on r[0], r[2] and r[3] are what would show it.
            for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
                app.backend.on(method, QString::fromLatin1(path),
                               [](const auto&) { return FakeBackend::json("{\"data\":[]}"); });
            }
        }
        // The calls run one after another, so their order fixes the indexes below: getChats is
        // r[0], getUser is r[6], getConfig is r[7] and getChatMessages is r[8]. Insert a call in
        // the middle and the later indexes shift.
        runTask(chats->getChats(QStringLiteral("u/1")));
        runTask(chats->createChatOnAuth(QStringLiteral("u1"), {}));
        runTask(chats->renameChat(QStringLiteral("c1"), QStringLiteral("Новое")));
        runTask(chats->removeChat(QStringLiteral("c1")));
        runTask(chats->getModels());
        runTask(chats->sendNegativeFeedback(QStringLiteral("42"), QStringLiteral("u1")));
        runTask(app.get<UserApi>()->getUser(QStringLiteral("u1")));
        runTask(app.get<ConfigApi>()->getConfig());
        runTask(chats->getChatMessages(QStringLiteral("c1")));

        const auto& r = app.backend.requests;
        // An exact count shows that no call sends a second request, and a failure here returns
        // before r is indexed past its end.
        QCOMPARE(r.size(), 9);
        QCOMPARE(r[0].method + ' ' + r[0].path.toUtf8(),
                 QByteArray("GET /chats/u%2F1")); // one segment
        // An empty list of pairs still goes out as an empty array; the key is not dropped. The raw
        // bytes are compared, so the order of the keys counts too.
        QCOMPARE(r[1].body, QByteArray(R"({"userId":"u1","messages":[]})"));
        QCOMPARE(r[2].method, QByteArray("PUT"));
        // The name is read back through the JSON parser, so the check does not depend on whether
        // the Cyrillic letters were escaped in the body.
        QCOMPARE(r[2].json().value(QStringLiteral("name")).toString(), QStringLiteral("Новое"));
        QCOMPARE(r[3].method, QByteArray("DELETE"));
        QCOMPARE(r[4].query.queryItemValue(QStringLiteral("sourceType")), QStringLiteral("mac"));
        // The message id is passed as the text "42" but sent as the bare number 42, so text that
        // is not a number cannot be sent at all.
        QCOMPARE(r[5].body, QByteArray(R"({"userId":"u1","messageId":42})"));
        // The whole query string is compared here, so the three items must also keep this order.
        QCOMPARE(r[6].query.query(), QStringLiteral("userId=u1&sourceType=mac&initial=1"));
        QCOMPARE(r[7].path, QStringLiteral("/get_config"));
        QCOMPARE(r[7].query.queryItemValue(QStringLiteral("sourceType")), QStringLiteral("mac"));
    }

    // Each row pairs a call with the request line it must produce for the id "a b/ч": the space
    // becomes %20, the slash %2F and the letter its two UTF-8 bytes, %D1%87. Encoding twice would
    // turn %20 into %2520.
    void idsInPathsAreEncodedOnceAsOneSegment_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("chat list") << "getChats" << QByteArray("GET /chats/a%20b%2F%D1%87");
        QTest::newRow("chat messages")
            << "getChatMessages" << QByteArray("GET /chat_messages/a%20b%2F%D1%87");
        QTest::newRow("rename") << "renameChat" << QByteArray("PUT /chats/a%20b%2F%D1%87");
        QTest::newRow("remove") << "removeChat" << QByteArray("DELETE /chats/a%20b%2F%D1%87");
        // No branch in the test matches this endpoint name, so the row lands in the final else,
        // which asks for the id "100%".
        QTest::newRow("percent sign")
            << "getChatMessagesPercent" << QByteArray("GET /chat_messages/100%25");
    }
    void idsInPathsAreEncodedOnceAsOneSegment() {
        QFETCH(QString, endpoint);
        QFETCH(QByteArray, expected);
        test::TestApp app;
        auto chats = app.get<ChatApi>();
        const QString id = QStringLiteral("a b/ч");
        const auto reply = [](const auto&) { return FakeBackend::json("{\"data\":[]}"); };
        // The first space splits the expected line: for "GET /chats/…" it is at index 3, so
        // left(3) is the method and mid(4) the path. An encoded path holds no space of its own.
        const QString path = QString::fromLatin1(expected.mid(expected.indexOf(' ') + 1));
        // The expected method and path alone are scripted, so a wrongly encoded id gets no reply
        // and runTask throws before the comparison is reached.
        app.backend.on(expected.left(expected.indexOf(' ')), path, reply);
        if (endpoint == u"getChats") {
            runTask(chats->getChats(id));
        } else if (endpoint == u"getChatMessages") {
            runTask(chats->getChatMessages(id));
        } else if (endpoint == u"renameChat") {
            runTask(chats->renameChat(id, QStringLiteral("x")));
        } else if (endpoint == u"removeChat") {
            runTask(chats->removeChat(id));
        } else {
            runTask(chats->getChatMessages(QStringLiteral("100%")));
        }
        QCOMPARE(app.backend.requests.size(), 1);
        QCOMPARE(app.backend.requests[0].method + ' ' + app.backend.requests[0].path.toUtf8(),
                 expected);
    }

    // The pairs go in with id 2 before id 1 and must come out that way, not sorted. The optional
    // last two values are left out of the body, even the "x" that is set in the first pair.
    void pairsForANewAccountKeepTheirOrderAndFields() {
        test::TestApp app;
        app.backend.on("POST", QStringLiteral("/chats"),
                       [](const auto&) { return FakeBackend::json("{\"data\":{}}"); });
        runTask(app.get<ChatApi>()->createChatOnAuth(
            QStringLiteral("acc"),
            {{2, QStringLiteral("q2"), QStringLiteral("a2"), std::nullopt, QStringLiteral("x")},
             {1, QStringLiteral("q1"), QStringLiteral("a1"), std::nullopt, std::nullopt}}));
        QCOMPARE(
            app.backend.requests.at(0).body,
            QByteArray(
                R"({"userId":"acc","messages":[{"id":2,"question":"q2","response":"a2"},{"id":1,"question":"q1","response":"a1"}]})"));
    }

    void failuresRaiseTheirErrorTypes() {
        test::TestApp app;
        auto chats = app.get<ChatApi>();
        app.backend.on("GET", QStringLiteral("/chats/500"),
                       [](const auto&) { return FakeBackend::json("{}", 500); });
        // A success status with a body that is not JSON is a FormatError, whereas a bad status is
        // an ApiError that carries the status.
        app.backend.on("GET", QStringLiteral("/chats/html"),
                       [](const auto&) { return FakeBackend::json("<html>", 200); });
        try {
            runTask(chats->getChats(QStringLiteral("500")));
            // Without this line a call that returned normally would skip the catch block and the
            // test would go on as if the error had been raised.
            QFAIL("a 500 must fail");
        } catch (const ApiError& error) {
            QCOMPARE(error.httpStatus(), 500);
            QVERIFY2(!error.message().contains(QStringLiteral("500/")),
                     "the error text must not name the id");
        }
        QVERIFY_THROWS_EXCEPTION(ApiError, runTask(chats->getChats(QStringLiteral("unscripted"))));
        QVERIFY_THROWS_EXCEPTION(FormatError, runTask(chats->getChats(QStringLiteral("html"))));
        QVERIFY_THROWS_EXCEPTION(FormatError, runTask(chats->sendNegativeFeedback(
                                                  QStringLiteral("4x"), QStringLiteral("u"))));
        // The three are "500", "unscripted" and "html": a request without a script is still
        // recorded, although it fails.
        QCOMPARE(app.backend.requests.size(), 3); // the bad feedback id sent nothing

        // This object is built by hand with a base address of its own, so its request goes past
        // app.backend to a loopback port where no server is expected. The failure then has no HTTP
        // status to report, and its cause is Network.
        auto unreachable = std::make_shared<ApiBase>(std::make_shared<ContentInterceptorService>(),
                                                     QStringLiteral("http://127.0.0.1:1"));
        try {
            runTask(unreachable->getData(QStringLiteral("/get_config")));
            QFAIL("an unreachable backend must fail");
        } catch (const ApiError& error) {
            QCOMPARE(error.cause(), ApiError::Cause::Network);
        }
    }

    void interceptorFollowsTheNotAllowedHeader() {
        test::TestApp app;
        // One value is used up per request: the first four in the loop, "maybe" in the last call.
        // The empty entry means that the reply has no such header. A sixth request would read past
        // the end of the list.
        QList<QByteArray> headerValues{"true", "true", "", "false", "maybe"};
        int call = 0;
        app.backend.on("GET", QStringLiteral("/get_config"), [&](const auto&) {
            const QByteArray value = headerValues.at(call++);
            return FakeBackend::json(
                "{\"data\":{\"contactFormShowIn\":1}}", 200,
                value.isEmpty() ? QList<QPair<QByteArray, QByteArray>>{}
                                : QList<QPair<QByteArray, QByteArray>>{{"x-not-allowed", value}});
        });
        auto interceptor = app.get<ContentInterceptorService>();
        QList<bool> published;
        auto sub =
            interceptor->contentNotAllowedStream().listen([&](bool v) { published.append(v); });
        auto configApi = app.get<ConfigApi>();
        for (int i = 0; i < 4; ++i) {
            runTask(configApi->getConfig());
            // Lets queued stream deliveries run before the next reply changes the flag again.
            QCoreApplication::processEvents();
        }
        // The flag starts as false; the first "true" publishes true, the second changes nothing,
        // the missing header publishes false, and the "false" reply again changes nothing.
        QCOMPARE(published,
                 (QList<bool>{false, true, false})); // the replayed start, then changes only
        // A value that is neither true nor false makes the whole call fail, and the flag keeps the
        // false left by the reply before it.
        QVERIFY_THROWS_EXCEPTION(FormatError, runTask(configApi->getConfig()));
        QVERIFY(!interceptor->contentNotAllowed());
    }
};

QTEST_GUILESS_MAIN(TestRestApi)
#include "tst_restapi.moc"
