// SPDX-License-Identifier: MIT
// Our client against the reference JavaScript server.
#include "NodePeer.h"
#include "socketio/Client.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using sio::Args;
using sio::Client;
using sio::Value;

namespace {

// Tests the C++ Client against one Node server process that serves the whole class, with a new
// client for each test. initTestCase() starts the process and learns its port from a printed line;
// init() and cleanup() make and dispose of the client. A test registers a handler, emits an event
// and waits in the event loop for the answer. Several emit straight after construction, so they
// also rely on the client connecting by itself and keeping early events until it has joined.
constexpr int kPingInterval = 100;
// A ceiling, not a delay: each wait ends as soon as its condition holds.
constexpr int kWaitMs = 5000;

QByteArray expectedUpload() {
    // Byte i is i * 31 mod 256, so byte 8 is 248 and byte 9 wraps to 23. The size is repeated in
    // the query test and has to change together with it.
    QByteArray bytes(70000, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        bytes[i] = char((i * 31) % 256);
    }
    return bytes;
}

} // namespace

class TestOfficialServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void plainEventsTravelBothWays();
    void queryBodyKeepsItsKeyOrderAndPicture();
    void binaryEventFromTheServerArrives();
    void pingsAreAnsweredOverSeveralIntervals();
    void reconnectsAfterTheServerDropsTheTransport();
    void serverDisconnectIsReportedAndOpenJoinsAgain();
    void abortIsAnswered();

private:
    // Declared before _client, so it is destroyed after it.
    std::unique_ptr<NodePeer> _server;
    std::unique_ptr<Client> _client;
    QUrl _origin;
};

void TestOfficialServer::initTestCase() {
    if (NodePeer::nodeProgram().isEmpty()) {
        QSKIP("node is not installed");
    }
    _server = std::make_unique<NodePeer>(
        "official_server.js", QStringList{},
        QList<QPair<QString, QString>>{{"PING_INTERVAL", QString::number(kPingInterval)}});
    // An empty object means that the script exited or stayed silent for ten seconds; its error
    // output then explains the failure.
    const QJsonObject ready =
        _server->waitFor([](const QJsonObject& line) { return line.contains("port"); }, 10000);
    QVERIFY2(!ready.isEmpty(), qPrintable(_server->errors()));
    _origin = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(ready.value("port").toInt()));
}

void TestOfficialServer::init() {
    sio::ClientOptions options;
    // Short delays let the reconnection test finish well within kWaitMs.
    options.reconnectionDelay = 50;
    options.reconnectionDelayMax = 100;
    _client = std::make_unique<Client>(_origin, options);
}

void TestOfficialServer::cleanup() {
    if (_client) {
        // Handlers hold references to locals of the finished test, so the client must be gone
        // before the next test runs the event loop.
        _client->dispose();
        _client.reset();
    }
}

void TestOfficialServer::plainEventsTravelBothWays() {
    Args echo;
    _client->on("plain-echo", [&echo](const Args& args) { echo = args; });
    Value object;
    // Covers keys out of alphabetical order, text beyond ASCII with an emoji that takes two UTF-16
    // units, and a null value.
    object.insert("z", 1).insert("a", QString::fromUtf8("Привет 😀")).insert("n", nullptr);
    const Args sent{"text", 42, 2.5, true, object, Value(sio::Array{1, "two"})};
    _client->emitEvent("plain", sent);
    QTRY_COMPARE_WITH_TIMEOUT(echo, sent, kWaitMs);
}

void TestOfficialServer::queryBodyKeepsItsKeyOrderAndPicture() {
    Args seen;
    _client->on("query-seen", [&seen](const Args& args) { seen = args; });
    Value body;
    body.insert("prompt", "p").insert("model", "m").insert("userId", "u").insert("chatId", nullptr);
    body.insert("sourceType", "mac").insert("file", expectedUpload());
    body.insert("history", sio::Array{Value().insert("id", 1)});
    _client->emitEvent("/query", {Value().insert("body", body)});
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), size_t(1), kWaitMs);
    QStringList keys;
    for (const auto& key : seen[0]["keys"].toArray()) {
        keys.append(key.toString());
    }
    // Insertion order must survive the trip; a sorted map would put chatId first.
    QCOMPARE(keys,
             (QStringList{"prompt", "model", "userId", "chatId", "sourceType", "file", "history"}));
    QCOMPARE(seen[0]["fileSize"].toInteger(), 70000);
    QVERIFY(seen[0]["fileOk"].toBool());
}

void TestOfficialServer::binaryEventFromTheServerArrives() {
    Args bytes;
    _client->on("bytes", [&bytes](const Args& args) { bytes = args; });
    _client->emitEvent("bytes?");
    QTRY_COMPARE_WITH_TIMEOUT(bytes.size(), size_t(1), kWaitMs);
    QCOMPARE(bytes[0]["head"].toBinary(), QByteArray("\x00\x01\x02\xff", 4));
    QCOMPARE(bytes[0]["n"].toInteger(), 4);
}

void TestOfficialServer::pingsAreAnsweredOverSeveralIntervals() {
    // Watches from the start, so a connection that was lost and restored in between cannot pass
    // unnoticed.
    QSignalSpy lost(_client.get(), &Client::disconnected);
    QTRY_VERIFY_WITH_TIMEOUT(_client->isConnected(), kWaitMs);
    const QString id = _client->id();
    // The server's lines pile up over all tests, so only pongs carrying this client's id are
    // counted.
    const auto pongs = [this, &id] {
        int count = 0;
        for (const auto& line : _server->lines()) {
            count += line.value("pong").toString() == id ? 1 : 0;
        }
        return count;
    };
    // The server's ping timeout is shorter than these intervals taken together.
    QTRY_VERIFY_WITH_TIMEOUT(pongs() >= 5, kWaitMs);
    QCOMPARE(lost.size(), 0);
    Args alive;
    _client->on("alive", [&alive](const Args& args) { alive = args; });
    _client->emitEvent("alive?");
    QTRY_COMPARE_WITH_TIMEOUT(alive.size(), size_t(1), kWaitMs);
    // The same id shows that this is still the first session.
    QCOMPARE(alive[0]["id"].toString(), id);
}

void TestOfficialServer::reconnectsAfterTheServerDropsTheTransport() {
    QSignalSpy lost(_client.get(), &Client::disconnected);
    QSignalSpy reconnected(_client.get(), &Client::reconnected);
    QTRY_VERIFY_WITH_TIMEOUT(_client->isConnected(), kWaitMs);
    // Copied now because the id changes with the new connection.
    const QString firstId = _client->id();
    _client->emitEvent("drop-transport");
    QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, kWaitMs);
    // The loss must be reported first, and as a transport failure, which the client mends without
    // a call to open().
    QCOMPARE(lost.first().first().toString(), QStringLiteral("transport close"));
    QTRY_COMPARE_WITH_TIMEOUT(reconnected.size(), 1, kWaitMs);
    QVERIFY(_client->id() != firstId);
    Args echo;
    _client->on("plain-echo", [&echo](const Args& args) { echo = args; });
    _client->emitEvent("plain", {"after"});
    QTRY_COMPARE_WITH_TIMEOUT(echo, (Args{"after"}), kWaitMs);
}

void TestOfficialServer::serverDisconnectIsReportedAndOpenJoinsAgain() {
    QSignalSpy lost(_client.get(), &Client::disconnected);
    QSignalSpy joined(_client.get(), &Client::connected);
    // Waiting for the first join makes a later count of 2 proof that open() joined again.
    QTRY_COMPARE_WITH_TIMEOUT(joined.size(), 1, kWaitMs);
    _client->emitEvent("dismiss");
    QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, kWaitMs);
    QCOMPARE(lost.first().first().toString(), QStringLiteral("io server disconnect"));
    // Unlike a dropped transport, a disconnect by the server leaves the client at rest until
    // open() is called.
    QCOMPARE(_client->state(), Client::State::Disconnected);
    _client->open();
    QTRY_COMPARE_WITH_TIMEOUT(joined.size(), 2, kWaitMs);
}

void TestOfficialServer::abortIsAnswered() {
    int aborted = 0;
    _client->on("aborted", [&aborted](const Args&) { ++aborted; });
    _client->emitEvent("/query/abort");
    QTRY_COMPARE_WITH_TIMEOUT(aborted, 1, kWaitMs);
    // The owner's closing sequence, run from inside the handler as the app does.
    _client->on("aborted", [this](const Args&) {
        // These calls run while the client is still delivering the event, so it must survive its
        // own teardown. cleanup() calls dispose() once more, so a repeated call has to be
        // harmless.
        _client->disconnect();
        _client->destroy();
        _client->dispose();
    });
    _client->emitEvent("/query/abort");
    QTRY_COMPARE_WITH_TIMEOUT(_client->state(), Client::State::Destroyed, kWaitMs);
    // The first handler stays registered beside the second: one count from each of the two aborts.
    QCOMPARE(aborted, 2);
}

QTEST_GUILESS_MAIN(TestOfficialServer)
#include "tst_officialserver.moc"
