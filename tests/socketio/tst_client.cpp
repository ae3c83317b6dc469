// SPDX-License-Identifier: MIT
#include "FakeEngineServer.h"
#include "socketio/Backoff.h"
#include "socketio/Client.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>

using sio::Args;
using sio::Client;
using sio::ClientOptions;

namespace {

// Tests the client alone: its endpoint, its backoff, and how it connects, loses the connection,
// retries and shuts down. Most tests point a Client at a FakeEngineServer in the same thread, so
// nothing moves until a QTRY macro or qWait() runs the event loop; handlers and spies set right
// after construction therefore miss nothing. The short delays of quickOptions() let a retry show
// within the fixed waits below.
ClientOptions quickOptions() {
    ClientOptions options;
    options.reconnectionDelay = 20;
    options.reconnectionDelayMax = 40;
    options.timeout = 2000;
    options.attachmentTimeout = 200;
    return options;
}

} // namespace

class TestClient : public QObject {
    Q_OBJECT

private slots:
    void buildsTheWebSocketEndpoint_data();
    void buildsTheWebSocketEndpoint();
    void refusesPlainWebSocketToARemoteHost();
    void backoffGrowsWithJitterUpToItsMaximum();
    void answersEveryPingAndStaysConnected();
    void silentServerCountsAsALostConnection();
    void reconnectsAfterTheTransportDrops();
    void connectionTimeOutIsReportedAndRetried();
    void refusalByTheServerIsFinal();
    void closesOnBadInput_data();
    void closesOnBadInput();
    void emitsAfterDisposeDoNothing();
};

void TestClient::buildsTheWebSocketEndpoint_data() {
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("endpoint");
    QTest::newRow("ws origin") << "ws://127.0.0.1:8765"
                               << "/socket.io"
                               << "ws://127.0.0.1:8765/socket.io/?EIO=4&transport=websocket";
    // The path here already ends in a slash, and the endpoint must not get a second one.
    QTest::newRow("https becomes wss")
        << "https://api.example.com"
        << "/socket.io/"
        << "wss://api.example.com/socket.io/?EIO=4&transport=websocket";
    // Path and query of the origin are dropped; the path comes from the options alone.
    QTest::newRow("own path") << "wss://example.com/ignored?x=1"
                              << "/rt"
                              << "wss://example.com/rt/?EIO=4&transport=websocket";
}

void TestClient::buildsTheWebSocketEndpoint() {
    QFETCH(QString, origin);
    QFETCH(QString, path);
    QFETCH(QString, endpoint);
    ClientOptions options;
    // The origins are examples, so the client must not try to reach them.
    options.autoConnect = false;
    options.path = path;
    const Client client{QUrl(origin), options};
    QCOMPARE(client.endpoint().toString(), endpoint);
}

void TestClient::refusesPlainWebSocketToARemoteHost() {
    // The expectation is set before the client exists, since the warning may come as soon as it
    // tries to connect. QTest also fails the test if the message never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot connect"));
    Client client{QUrl("ws://example.com"), quickOptions()};
    QSignalSpy errors(&client, &Client::connectError);
    QTRY_COMPARE(errors.size(), 1);
    QVERIFY(errors.first().first().toString().contains("loopback"));
    QCOMPARE(client.state(), Client::State::Disconnected);
}

// Without jitter the delay doubles from 1000 and stops at 5000. With jitter, the tenth that the
// draw falls into decides the direction: odd adds, even subtracts. The injected draw makes each
// result exact.
void TestClient::backoffGrowsWithJitterUpToItsMaximum() {
    double draw = 0.0; // floor(0·10) is even: the delay moves down by 0
    sio::Backoff backoff(1000, 5000, 0.5, [&draw] { return draw; });
    QCOMPARE(backoff.duration(), 1000);
    QCOMPARE(backoff.duration(), 2000);
    QCOMPARE(backoff.duration(), 4000);
    QCOMPARE(backoff.duration(), 5000);
    // Puts the next delay back at the base of 1000; otherwise the delays below would start from
    // the cap.
    backoff.reset();
    draw = 0.15; // odd tenth: up by floor(0.15·0.5·1000)
    QCOMPARE(backoff.duration(), 1075);
    draw = 0.99; // odd tenth near the top: up by floor(0.99·0.5·2000)
    QCOMPARE(backoff.duration(), 2990);
    draw = 0.25; // even tenth: down by floor(0.25·0.5·4000)
    QCOMPARE(backoff.duration(), 3500);
    // The draw is still 0.25, so the uncapped fourth delay would be 8000 - 1000 = 7000. The loop
    // takes the count past one hundred attempts, where plain doubling no longer fits an integer,
    // and the cap must still hold.
    for (int i = 0; i < 100; ++i) {
        QVERIFY(backoff.duration() <= 5000);
    }
}

void TestClient::answersEveryPingAndStaysConnected() {
    FakeEngineServer server(50, 1000);
    Client client{QUrl(server.origin()), quickOptions()};
    QSignalSpy lost(&client, &Client::disconnected);
    QTRY_VERIFY(client.isConnected());
    for (int i = 0; i < 5; ++i) {
        // The pings are sent by hand every 60 ms, well inside the 1000 ms timeout from the
        // handshake.
        QTest::qWait(60);
        server.sendText("2");
    }
    // count() compares whole frames, so this counts pongs and nothing else that the client sent.
    QTRY_COMPARE(server.received().count("3"), 5);
    QVERIFY(client.isConnected());
    QCOMPARE(lost.size(), 0);
}

void TestClient::silentServerCountsAsALostConnection() {
    // The fake never pings, so the client's own deadline, built from these two short values, has
    // to end the connection.
    FakeEngineServer server(50, 50);
    auto options = quickOptions();
    // A retry would connect again and be lost again, and the count of losses would not stay at
    // one.
    options.reconnection = false;
    Client client{QUrl(server.origin()), options};
    QSignalSpy lost(&client, &Client::disconnected);
    QTRY_VERIFY(client.isConnected());
    QTRY_COMPARE(lost.size(), 1);
    QCOMPARE(lost.first().first().toString(), QStringLiteral("ping timeout"));
}

void TestClient::reconnectsAfterTheTransportDrops() {
    FakeEngineServer server;
    Client client{QUrl(server.origin()), quickOptions()};
    QSignalSpy lost(&client, &Client::disconnected);
    QSignalSpy attempts(&client, &Client::reconnectAttempt);
    QSignalSpy reconnected(&client, &Client::reconnected);
    QTRY_VERIFY(client.isConnected());
    server.dropPeer();
    // The emit must come after the client has noticed the drop. Before that it would go into the
    // dead transport instead of the queue.
    QTRY_COMPARE(lost.size(), 1);
    // Emits while the connection is down wait for the next one.
    client.emitEvent("while-down", {1});
    QTRY_COMPARE(reconnected.size(), 1);
    QCOMPARE(attempts.first().first().toInt(), 1);
    // The first connection and a single retry: the first attempt has to succeed.
    QCOMPARE(server.connections(), 2);
    // The client may report the reconnection before the server has read the queued event, hence
    // the wait.
    QTRY_VERIFY(server.received().contains(R"(42["while-down",1])"));
}

void TestClient::connectionTimeOutIsReportedAndRetried() {
    // Accepts TCP and never answers the WebSocket upgrade.
    QTcpServer mute;
    QVERIFY(mute.listen(QHostAddress::LocalHost, 0));
    auto options = quickOptions();
    // Short enough for two time-outs, with a delay of at most 40 ms between them, to pass quickly.
    options.timeout = 100;
    Client client{QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(mute.serverPort())), options};
    QSignalSpy errors(&client, &Client::connectError);
    QSignalSpy attempts(&client, &Client::reconnectAttempt);
    QTRY_VERIFY(errors.size() >= 2);
    QCOMPARE(errors.first().first().toString(), QStringLiteral("timeout"));
    QVERIFY(attempts.size() >= 1);
    client.dispose();
}

void TestClient::refusalByTheServerIsFinal() {
    FakeEngineServer server;
    // Must happen before the event loop runs, or the fake would accept the CONNECT and the refusal
    // below would come too late.
    server.setAnswerConnect(false);
    Client client{QUrl(server.origin()), quickOptions()};
    QSignalSpy errors(&client, &Client::connectError);
    connect(&server, &FakeEngineServer::textReceived, this, [&server](const QByteArray& frame) {
        if (frame == "40") {
            server.sendText(R"(44{"message":"Not authorized"})");
        }
    });
    QTRY_COMPARE(errors.size(), 1);
    QCOMPARE(errors.first().first().toString(), QStringLiteral("Not authorized"));
    // Longer than the largest delay of 40 ms, so a retry would show up as a second connection.
    QTest::qWait(100);
    QCOMPARE(server.connections(), 1);
    QCOMPARE(client.state(), Client::State::Disconnected);
}

// Frames and flags are parallel lists: binary[i] says whether frames[i] goes out as a binary
// message. In each row the client has to end with a parse error.
void TestClient::closesOnBadInput_data() {
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QList<bool>>("binary");
    QTest::newRow("unknown engine type") << QList<QByteArray>{"9"} << QList<bool>{false};
    QTest::newRow("unknown socket.io type")
        << QList<QByteArray>{R"(47["x"])"} << QList<bool>{false};
    QTest::newRow("malformed JSON") << QList<QByteArray>{R"(42["x",)"} << QList<bool>{false};
    QTest::newRow("binary where text is expected")
        << QList<QByteArray>{"\x01\x02"} << QList<bool>{true};
    // The packet announces one attachment, so 0 is the sole valid index and 3 points at nothing.
    QTest::newRow("placeholder without attachment")
        << QList<QByteArray>{R"(451-["x",{"_placeholder":true,"num":3}])", "bytes"}
        << QList<bool>{false, true};
    // Two attachments are announced and one is sent; the attachmentTimeout of 200 ms has to end
    // the wait.
    QTest::newRow("attachments that never arrive")
        << QList<QByteArray>{R"(452-["x",{"_placeholder":true,"num":0}])", "one"}
        << QList<bool>{false, true};
    // Four characters before and two after make 1000106 bytes, above the maxPayload of 1000000 in
    // the fake's handshake.
    QTest::newRow("above the maximum payload")
        << QList<QByteArray>{R"(42[")" + QByteArray(1000100, 'a') + R"("])"} << QList<bool>{false};
}

void TestClient::closesOnBadInput() {
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QList<bool>, binary);
    FakeEngineServer server;
    auto options = quickOptions();
    options.reconnection = false;
    Client client{QUrl(server.origin()), options};
    QSignalSpy lost(&client, &Client::disconnected);
    int events = 0;
    client.on("x", [&events](const Args&) { ++events; });
    QTRY_VERIFY(client.isConnected());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("protocol error"));
    for (qsizetype i = 0; i < frames.size(); ++i) {
        binary[i] ? server.sendBinary(frames[i]) : server.sendText(frames[i]);
    }
    QTRY_COMPARE(lost.size(), 1);
    QCOMPARE(lost.first().first().toString(), QStringLiteral("parse error"));
    // A broken packet must not reach the handler in part, for instance with its placeholder
    // unfilled.
    QCOMPARE(events, 0);
}

void TestClient::emitsAfterDisposeDoNothing() {
    FakeEngineServer server;
    Client client{QUrl(server.origin()), quickOptions()};
    int events = 0;
    client.on("ping-me", [&events](const Args&) { ++events; });
    QTRY_VERIFY(client.isConnected());
    QSignalSpy lost(&client, &Client::disconnected);
    // The three ways to shut down are called in a row, and the signal must come once, from the
    // first. It is checked without a wait, so it has to be emitted during the call.
    client.disconnect();
    client.destroy();
    client.dispose();
    QCOMPARE(lost.size(), 1);
    QCOMPARE(lost.first().first().toString(), QStringLiteral("io client disconnect"));
    client.emitEvent("after", {1});
    client.open();
    // 41 is the Socket.IO DISCONNECT packet. Waiting for it shows that the goodbye was sent, and
    // gives a stray event time to arrive before the check below.
    QTRY_VERIFY(server.received().contains("41"));
    QTest::qWait(50);
    QVERIFY(!server.received().contains(R"(42["after",1])"));
    // open() after dispose() must not connect again.
    QCOMPARE(server.connections(), 1);
    QCOMPARE(client.state(), Client::State::Destroyed);
}

QTEST_GUILESS_MAIN(TestClient)
#include "tst_client.moc"
