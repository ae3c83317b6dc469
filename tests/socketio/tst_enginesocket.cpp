// SPDX-License-Identifier: MIT
#include "FakeEngineServer.h"
#include "socketio/EngineSocket.h"

#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebSocket>

#include <memory>

using sio::EnginePacket;
using sio::EngineSocket;
using Type = sio::EnginePacket::Type;

// Runs an EngineSocket against a fake server over a real WebSocket and checks framing, limits,
// heartbeats and closing. Each test builds a Connected, waits for the handshake, then acts on one
// end and watches the other: the server's lists of received frames for what the engine sends, the
// signal spies for what it reports. Everything arrives through the event loop, so results are
// awaited with the QTRY macros. Declaring the metatype lets a packet travel in a QVariant, which
// both the test tables and the spies rely on.
Q_DECLARE_METATYPE(sio::EnginePacket)

namespace {

// Small enough to cross with a short frame, large enough for the peer's handshake.
constexpr qsizetype kMaxPayload = 200;

// An EngineSocket on a transport to the fake peer, once the peer's handshake has come.
struct Connected {
    FakeEngineServer server;
    EngineSocket engine{{kMaxPayload, 4096}};
    // The spies are in place before the constructor body attaches a transport, so the handshake
    // packet cannot slip past them. Being declared after the engine, they are also destroyed
    // before it.
    QSignalSpy packets{&engine, &EngineSocket::packetReceived};
    QSignalSpy errors{&engine, &EngineSocket::protocolError};
    QSignalSpy lost{&engine, &EngineSocket::heartbeatLost};

    Connected(int pingInterval = 25000, int pingTimeout = 20000)
        : server(pingInterval, pingTimeout) {
        auto socket = std::make_unique<QWebSocket>();
        // The plain pointer is taken before the move, since the socket still has to be opened once
        // the engine owns it.
        QWebSocket* webSocket = socket.get();
        // Attached before it is opened, so that the engine already listens when the first frame
        // comes.
        engine.attach(std::move(socket));
        webSocket->open(QNetworkRequest(QUrl(server.origin())));
    }

    [[nodiscard]] bool waitForHandshake() {
        if (!QTest::qWaitFor([this] { return packets.size() == 1; }, 5000)) {
            return false;
        }
        // The handshake packet is taken out of the spy, so the tests count packets from zero
        // afterwards.
        const auto open = packets.takeFirst().first().value<EnginePacket>();
        return open.type == Type::Open && server.peer() != nullptr;
    }

    // Counts from the first packet after the handshake and leaves it in the spy. The index must
    // exist, so wait for the size first.
    [[nodiscard]] EnginePacket packet(qsizetype index) const {
        return packets.at(index).first().value<EnginePacket>();
    }
};

} // namespace

class TestEngineSocket : public QObject {
    Q_OBJECT

private slots:
    void sendsEachPacketInItsFrame_data();
    void sendsEachPacketInItsFrame();
    void sendsASocketIoPacketWithItsAttachmentsInOrder();
    void decodesIncomingFrames_data();
    void decodesIncomingFrames();
    void refusesFramesOutsideTheProtocol_data();
    void refusesFramesOutsideTheProtocol();
    void answersPingsAndGivesUpWhenTheyStop();
    void pingsAndGivesUpWhenNoPongComes();
    void pingsBeforeAHeartbeatReachTheOwner();
    void closesWithItsCodeAndReason();
};

void TestEngineSocket::sendsEachPacketInItsFrame_data() {
    QTest::addColumn<EnginePacket>("packet");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("open") << EnginePacket::text(Type::Open, R"({"sid":"x"})")
                          << QByteArray(R"(0{"sid":"x"})");
    QTest::newRow("close") << EnginePacket::text(Type::Close) << QByteArray("1");
    QTest::newRow("ping with data")
        << EnginePacket::text(Type::Ping, "probe") << QByteArray("2probe");
    QTest::newRow("pong") << EnginePacket::text(Type::Pong) << QByteArray("3");
    QTest::newRow("message") << EnginePacket::text(Type::Message, "привет")
                             << QByteArray("4привет");
    QTest::newRow("upgrade") << EnginePacket::text(Type::Upgrade) << QByteArray("5");
    QTest::newRow("noop") << EnginePacket::text(Type::Noop) << QByteArray("6");
    // The length is given because the first byte is zero and would otherwise end the string at
    // once.
    QTest::newRow("binary message") << EnginePacket::binaryMessage(QByteArray("\x00\x04\xff", 3))
                                    << QByteArray("\x00\x04\xff", 3);
}

void TestEngineSocket::sendsEachPacketInItsFrame() {
    QFETCH(EnginePacket, packet);
    QFETCH(QByteArray, frame);
    Connected connected;
    QVERIFY(connected.waitForHandshake());
    connected.engine.send(packet);
    // This has to refer to the server's own list and not to a copy, or the retry below would never
    // see the frame arrive.
    const QList<QByteArray>& arrived =
        packet.binary ? connected.server.receivedBinary() : connected.server.received();
    QTRY_COMPARE(arrived.size(), 1);
    QCOMPARE(arrived.first(), frame);
}

void TestEngineSocket::sendsASocketIoPacketWithItsAttachmentsInOrder() {
    Connected connected;
    QVERIFY(connected.waitForHandshake());
    // In "52-" the 5 is a Socket.IO binary event and the 2 is its number of attachments. The
    // engine puts its own 4 in front of the text and sends each attachment as a bare binary frame.
    connected.engine.sendMessage({R"(52-["up",{"_placeholder":true,"num":0}])", {"one", "two"}});
    // Frames keep their order on a WebSocket, so once the last attachment is in, the text sent
    // ahead of it is too and needs no waiting.
    QTRY_COMPARE(connected.server.receivedBinary().size(), 2);
    QCOMPARE(connected.server.received(),
             QList<QByteArray>{R"(452-["up",{"_placeholder":true,"num":0}])"});
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(connected.server.receivedBinary(), (QList<QByteArray>{"one", "two"}));
}

void TestEngineSocket::decodesIncomingFrames_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<EnginePacket>("packet");
    QTest::newRow("message") << QByteArray(R"(42["x"])") << false
                             << EnginePacket::text(Type::Message, R"(2["x"])");
    QTest::newRow("close") << QByteArray("1") << false << EnginePacket::text(Type::Close);
    QTest::newRow("noop") << QByteArray("6") << false << EnginePacket::text(Type::Noop);
    QTest::newRow("binary message") << QByteArray("\x01\x02", 2) << true
                                    << EnginePacket::binaryMessage(QByteArray("\x01\x02", 2));
    // The type digit counts: 1 + 199 = 200 bytes, exactly kMaxPayload, and still accepted.
    QTest::newRow("text at the limit")
        << "4" + QByteArray(kMaxPayload - 1, 'a') << false
        << EnginePacket::text(Type::Message, QByteArray(kMaxPayload - 1, 'a'));
    // With no type digit in a binary frame, all 200 bytes are data.
    QTest::newRow("binary at the limit")
        << QByteArray(kMaxPayload, 'b') << true
        << EnginePacket::binaryMessage(QByteArray(kMaxPayload, 'b'));
}

void TestEngineSocket::decodesIncomingFrames() {
    QFETCH(QByteArray, frame);
    QFETCH(bool, binary);
    QFETCH(EnginePacket, packet);
    Connected connected;
    QVERIFY(connected.waitForHandshake());
    binary ? connected.server.sendBinary(frame) : connected.server.sendText(frame);
    QTRY_COMPARE(connected.packets.size(), 1);
    QCOMPARE(connected.packet(0), packet);
    QCOMPARE(connected.errors.size(), 0);
}

void TestEngineSocket::refusesFramesOutsideTheProtocol_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<QWebSocketProtocol::CloseCode>("code");
    QTest::newRow("unknown type") << QByteArray("9") << false
                                  << QWebSocketProtocol::CloseCodeProtocolError;
    // 1 + 200 = 201 bytes, one more than allowed.
    QTest::newRow("text above the limit")
        << "4" + QByteArray(kMaxPayload, 'a') << false << QWebSocketProtocol::CloseCodeTooMuchData;
    QTest::newRow("binary above the limit")
        << QByteArray(kMaxPayload + 1, 'b') << true << QWebSocketProtocol::CloseCodeTooMuchData;
}

void TestEngineSocket::refusesFramesOutsideTheProtocol() {
    QFETCH(QByteArray, frame);
    QFETCH(bool, binary);
    QFETCH(QWebSocketProtocol::CloseCode, code);
    Connected connected;
    QVERIFY(connected.waitForHandshake());
    binary ? connected.server.sendBinary(frame) : connected.server.sendText(frame);
    // A good frame after the bad one shows that the bad one was read and not passed on.
    connected.server.sendText("6");
    QTRY_COMPARE(connected.packets.size(), 1);
    QCOMPARE(connected.packet(0).type, Type::Noop);
    // A bad frame is reported once and the engine goes on reading. It does not close by itself:
    // the signal's second argument hands the owner the code to close with.
    QCOMPARE(connected.errors.size(), 1);
    QCOMPARE(connected.errors.first().at(1).value<QWebSocketProtocol::CloseCode>(), code);
}

void TestEngineSocket::answersPingsAndGivesUpWhenTheyStop() {
    Connected connected;
    QVERIFY(connected.waitForHandshake());
    // The deadline is the sum of the two, 20 + 130 ms, counted afresh from each ping.
    connected.engine.expectPings(20, 130);
    // Pings for well over the 150 ms deadline, each well within it.
    QTimer pinger;
    connect(&pinger, &QTimer::timeout, this, [&connected] { connected.server.sendText("2p"); });
    pinger.start(20);
    // Fifteen pings 20 ms apart take about 300 ms, twice the deadline, so an engine that did not
    // restart its timer would have given up by now. The "p" shows that a pong carries the data of
    // its ping.
    QTRY_VERIFY(connected.server.received().count("3p") >= 15);
    QCOMPARE(connected.lost.size(), 0);
    pinger.stop();
    QTRY_COMPARE(connected.lost.size(), 1);
    // While the heartbeat runs, pings are answered inside the engine and are not passed on as
    // packets.
    QCOMPARE(connected.packets.size(), 0);
}

void TestEngineSocket::pingsAndGivesUpWhenNoPongComes() {
    Connected connected;
    QVERIFY(connected.waitForHandshake());
    int answered = 0;
    connect(&connected.server, &FakeEngineServer::textReceived, this,
            [&connected, &answered](const QByteArray& frame) {
                // Answers the first ten pings and then falls silent, while the connection itself
                // stays open. Only the missing pong can end the heartbeat.
                if (frame == "2" && answered < 10) {
                    ++answered;
                    connected.server.sendText("3");
                }
            });
    connected.engine.startPinging(20, 100);
    QTRY_COMPARE(connected.lost.size(), 1);
    // Ten answered, the eleventh was not.
    QCOMPARE(connected.server.received().count("2"), 11);
    // The ten pongs were used up by the heartbeat and did not reach the owner.
    QCOMPARE(connected.packets.size(), 0);
}

void TestEngineSocket::pingsBeforeAHeartbeatReachTheOwner() {
    Connected connected;
    QVERIFY(connected.waitForHandshake());
    // Neither expectPings nor startPinging has been called, so the engine has no heartbeat and
    // must hand the ping over unanswered.
    connected.server.sendText("2");
    QTRY_COMPARE(connected.packets.size(), 1);
    QCOMPARE(connected.packet(0).type, Type::Ping);
    // A pong would have left before this frame.
    connected.engine.send(EnginePacket::text(Type::Noop));
    // The whole list is compared, so a "3" ahead of the "6" would fail the test.
    QTRY_COMPARE(connected.server.received(), QList<QByteArray>{"6"});
}

void TestEngineSocket::closesWithItsCodeAndReason() {
    Connected connected;
    QVERIFY(connected.waitForHandshake());
    QWebSocket* peer = connected.server.peer();
    QSignalSpy peerGone(peer, &QWebSocket::disconnected);
    QObject keeper;
    const QString reason(150, u'r');
    // The engine lets go of the socket at once, and the keeper becomes its parent while the
    // closing handshake runs. The engine may thus be reused or destroyed without cutting the close
    // short.
    connected.engine.close(&keeper, QWebSocketProtocol::CloseCodeTooMuchData, reason);
    QVERIFY(!connected.engine.isAttached());
    QCOMPARE(keeper.findChildren<QWebSocket*>().size(), 1);
    // With no socket attached a send is dropped; the last check shows that nothing reached the
    // peer.
    connected.engine.send(EnginePacket::text(Type::Noop));
    QTRY_COMPARE(peerGone.size(), 1);
    QCOMPARE(peer->closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    // The reason is cut from 150 characters to 100. A WebSocket control frame holds at most 125
    // bytes, two of them taken by the code, so the full text would not fit.
    QCOMPARE(peer->closeReason(), reason.left(100));
    // Once the connection is down the socket is deleted by itself, and does not wait for the
    // keeper to go.
    QTRY_COMPARE(keeper.findChildren<QWebSocket*>().size(), 0);
    QVERIFY(connected.server.received().isEmpty());
}

QTEST_GUILESS_MAIN(TestEngineSocket)
#include "tst_enginesocket.moc"
