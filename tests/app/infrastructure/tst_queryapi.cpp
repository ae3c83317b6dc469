// SPDX-License-Identifier: MIT
#include "infrastructure/api/QueryApi.h"

#include <QHttpServer>
#include <QSignalSpy>
#include <QTest>

#include <socketio/JsonWriter.h>
#include <socketio/Server.h>

using namespace kavex;

namespace {

// Without a chatId this stands for a new conversation. Picture and history stay unset for tests to
// add, and the Cyrillic prompt lets the server test check that non-ASCII text survives the trip.
MessageRequestDto request(std::optional<QString> chatId = {}) {
    MessageRequestDto r;
    r.prompt = QStringLiteral("Привет");
    r.userId = QStringLiteral("user-1");
    r.model = QStringLiteral("gpt-4o");
    r.chatId = std::move(chatId);
    return r;
}

// Keeps the order in which the object yields its keys, so comparing the result with a list checks
// order as well as presence.
QStringList keys(const sio::Value& object) {
    QStringList result;
    for (const auto& [key, value] : object.toObject()) {
        result.append(key);
    }
    return result;
}

} // namespace

// QTest stores column values by metatype, so the record needs this before it can be used in
// addColumn and QFETCH.
Q_DECLARE_METATYPE(kavex::MessageResponseDto)

class TestQueryApi : public QObject {
    Q_OBJECT
private slots:
    void newConversationSendsNullChatAndNoHistory() {
        const sio::Value argument = QueryApi::queryArgument(request());
        QCOMPARE(keys(argument), QStringList{QStringLiteral("body")});
        // A reference into argument, which has to stay alive while body is used.
        const sio::Value& body = argument[QStringLiteral("body")];
        QCOMPARE(keys(body), (QStringList{"prompt", "model", "userId", "chatId", "sourceType"}));
        // A new conversation still carries the chatId key, with null as its value.
        QVERIFY(body[QStringLiteral("chatId")].isNull());
        QCOMPARE(body[QStringLiteral("sourceType")].toString(), QStringLiteral("mac"));
        QVERIFY(!argument.hasBinary());
    }

    void pictureAndHistoryFollowInTheirOrder() {
        MessageRequestDto r = request(QStringLiteral("chat-1"));
        // The explicit size matters: the bytes contain a NUL, and without it the array would stop
        // after the first 4 of 6.
        r.image = ImageDto{QByteArray("\x89PNG\0\1", 6), QStringLiteral("a.png")};
        r.history = {MessageResponseDto{1, QStringLiteral("q"), QStringLiteral("a"), std::nullopt,
                                        std::nullopt}};
        // Copied, not bound by reference, because the object returned by queryArgument is gone at
        // the end of this statement.
        const sio::Value body = QueryApi::queryArgument(r)[QStringLiteral("body")];
        // The two optional keys come after the five fixed ones, file before history.
        QCOMPARE(keys(body), (QStringList{"prompt", "model", "userId", "chatId", "sourceType",
                                          "file", "history"}));
        QCOMPARE(body[QStringLiteral("file")].toBinary(), r.image->image);
        const sio::Value& pair = body[QStringLiteral("history")].toArray().at(0);
        QCOMPARE(keys(pair), (QStringList{"id", "question", "response", "image_url", "chatInfo"}));
        QVERIFY(pair[QStringLiteral("chatInfo")].isNull());
    }

    // The second row has quotes, a line break and Cyrillic to exercise escaping, and dates with
    // and without a zone, which must come through as the same text.
    void historyPairsGoAsTheirJsonForm_data() {
        QTest::addColumn<MessageResponseDto>("pair");
        QTest::newRow("bare") << MessageResponseDto{3, QStringLiteral("q"), QStringLiteral("a"),
                                                    std::nullopt, std::nullopt};
        QTest::newRow("picture and chat") << MessageResponseDto{
            12, QStringLiteral("вопрос \"в кавычках\""), QStringLiteral("ответ\nс переводом"),
            QStringLiteral("https://cdn.example/a.png"),
            ChatInfoDto{QStringLiteral("c-1"), QStringLiteral("Имя"),
                        QStringLiteral("2024-05-01T10:00:00.000001Z"),
                        QStringLiteral("2024-05-01T13:00:00.000")}};
    }
    // Ties two serialisers together: the socket value written as JSON must match toJson() byte for
    // byte, so a change to one needs the same change in the other.
    void historyPairsGoAsTheirJsonForm() {
        QFETCH(MessageResponseDto, pair);
        MessageRequestDto r = request(QStringLiteral("chat-1"));
        r.history = {pair, pair};
        const sio::Value body = QueryApi::queryArgument(r)[QStringLiteral("body")];
        const sio::Array& history = body[QStringLiteral("history")].toArray();
        QCOMPARE(history.size(), size_t(2));
        QCOMPARE(sio::JsonWriter::write(history.at(0)), pair.toJson());
        QCOMPARE(sio::JsonWriter::write(history.at(1)), pair.toJson());
    }

    // Only the scheme changes, https to wss and http to ws; host and port are kept.
    void addressComesFromTheBaseUrl_data() {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("address");
        QTest::newRow("tls") << "https://api.example.org"
                             << "wss://api.example.org";
        QTest::newRow("loopback") << "http://127.0.0.1:8765"
                                  << "ws://127.0.0.1:8765";
    }
    void addressComesFromTheBaseUrl() {
        QFETCH(QString, baseUrl);
        QFETCH(QString, address);
        QCOMPARE(QueryApi::socketAddress(baseUrl), QUrl(address));
    }

    // Runs two queries against a real local server, the second with a picture, then cancels once
    // and checks which connection the abort arrived on.
    void queriesReachTheServerAndAbortReachesOnlyTheNewest() {
        QHttpServer http;
        sio::Server server(http);
        // Port 0 lets the system choose a free port, which listen returns; 0 as the result means
        // failure.
        const quint16 port = http.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        QList<sio::Value> queries;
        QList<int> aborts; // index of the connection each abort came on
        QObject::connect(&server, &sio::Server::newConnection, [&](sio::ServerSocket* socket) {
            // Relies on the new socket already being listed and on earlier ones still being
            // connected: the first query gets 0, the second 1.
            const int index = int(server.sockets().size()) - 1;
            socket->on(QStringLiteral("/query"),
                       [&](const sio::Args& args) { queries.append(args.at(0)); });
            // The index is captured by value because it goes out of scope when this outer handler
            // returns.
            socket->on(QStringLiteral("/query/abort"),
                       [&aborts, index](const sio::Args&) { aborts.append(index); });
        });

        QueryApi api(QStringLiteral("http://127.0.0.1:%1").arg(port), std::chrono::seconds(120));
        api.cancelRequest(); // nothing to cancel yet

        MessageRequestDto withPicture = request();
        // 70,000 bytes is more than the 65,535 that a WebSocket frame's 16-bit length can state,
        // so the long length form or several frames are needed.
        withPicture.image = ImageDto{QByteArray(70'000, '\x7f'), QStringLiteral("big.jpg")};
        auto first = api.query(request());
        // Waiting for the first query before sending the second fixes both the order of the list
        // and the connection indexes.
        QTRY_COMPARE_WITH_TIMEOUT(queries.size(), 1, 10000);
        auto second = api.query(withPicture);
        QTRY_COMPARE_WITH_TIMEOUT(queries.size(), 2, 10000);
        QCOMPARE(queries.at(1)[QStringLiteral("body")][QStringLiteral("file")].toBinary(),
                 withPicture.image->image);
        QCOMPARE(queries.at(0)[QStringLiteral("body")][QStringLiteral("prompt")].toString(),
                 QStringLiteral("Привет"));

        api.cancelRequest();
        // Compares the whole list, so an earlier abort on the first connection would show up as an
        // extra 0.
        QTRY_COMPARE_WITH_TIMEOUT(aborts, QList<int>{1}, 10000);
        // Both connections are closed while the server and the lists its handlers refer to still
        // exist.
        for (const auto& connection : {first, second}) {
            connection->disconnect();
            connection->destroy();
            connection->dispose();
        }
    }
};

QTEST_GUILESS_MAIN(TestQueryApi)
#include "tst_queryapi.moc"
