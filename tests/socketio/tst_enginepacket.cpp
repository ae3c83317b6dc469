// SPDX-License-Identifier: MIT
#include "socketio/EngineHandshake.h"
#include "socketio/EnginePacket.h"

#include <QTest>

using sio::EngineHandshake;
using sio::EnginePacket;
using Type = sio::EnginePacket::Type;

// Checks how Engine.IO packets are read from and written to frames, and how the opening handshake
// goes to and from JSON, with no socket involved. Each slot ending in _data fills a table, and
// QTest then runs the slot of the same name once per row, so the column names and types must match
// the QFETCH lines there. Decoding gives a result that converts to true on success, with the
// packet in value and a message in error. The tests pass in the size limit themselves, which keeps
// the oversized frames short.
class TestEnginePacket : public QObject {
    Q_OBJECT

private slots:
    void decodesTextFramesOfTheProtocol_data();
    void decodesTextFramesOfTheProtocol();
    void encodesTextFramesOfTheProtocol();
    void binaryFrameIsAMessageOfBytes();
    void refusesBadFrames_data();
    void refusesBadFrames();
    void handshakeRoundTrips();
    void handshakeRefusesNonsense_data();
    void handshakeRefusesNonsense();
};

void TestEnginePacket::decodesTextFramesOfTheProtocol_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("data");

    // Byte strings of the Engine.IO protocol document, revision 4.
    QTest::newRow("open")
        << QByteArray(
               R"(0{"sid":"lv_VI97HAXpY6yYWAAAC","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})")
        << int(Type::Open)
        << QByteArray(
               R"({"sid":"lv_VI97HAXpY6yYWAAAC","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})");
    QTest::newRow("close") << QByteArray("1") << int(Type::Close) << QByteArray();
    QTest::newRow("ping") << QByteArray("2") << int(Type::Ping) << QByteArray();
    QTest::newRow("pong") << QByteArray("3") << int(Type::Pong) << QByteArray();
    QTest::newRow("probe ping") << QByteArray("2probe") << int(Type::Ping) << QByteArray("probe");
    QTest::newRow("message") << QByteArray("4hello") << int(Type::Message) << QByteArray("hello");
    QTest::newRow("upgrade") << QByteArray("5") << int(Type::Upgrade) << QByteArray();
    QTest::newRow("noop") << QByteArray("6") << int(Type::Noop) << QByteArray();
    // Only the first digit belongs to Engine.IO: 4 means message, and the 2 behind it stays in the
    // data for the Socket.IO layer.
    QTest::newRow("socket.io packet inside")
        << QByteArray(R"(42["foo"])") << int(Type::Message) << QByteArray(R"(2["foo"])");
}

void TestEnginePacket::decodesTextFramesOfTheProtocol() {
    QFETCH(QByteArray, frame);
    QFETCH(int, type);
    QFETCH(QByteArray, data);
    const auto decoded = EnginePacket::decodeText(frame, 1000000);
    QVERIFY2(decoded, qPrintable(decoded.error));
    QCOMPARE(int(decoded.value->type), type);
    QCOMPARE(decoded.value->data, data);
    QVERIFY(!decoded.value->binary);
    // Encoding the decoded packet must give back the very same bytes, so each row checks both
    // directions.
    QCOMPARE(decoded.value->encodeText(), frame);
}

void TestEnginePacket::encodesTextFramesOfTheProtocol() {
    QCOMPARE(EnginePacket::text(Type::Pong).encodeText(), QByteArray("3"));
    // The type digit is put in front of the data as it is, so 4 and "40" make "440".
    QCOMPARE(EnginePacket::text(Type::Message, "40").encodeText(), QByteArray("440"));
}

void TestEnginePacket::binaryFrameIsAMessageOfBytes() {
    const QByteArray bytes("\x01\x02\x03\x04", 4);
    const auto decoded = EnginePacket::decodeBinary(bytes, 1000000);
    QVERIFY(decoded);
    // A binary frame has no type digit: all four bytes are data, and 0x01 must not be taken for a
    // type.
    QCOMPARE(*decoded.value, EnginePacket::binaryMessage(bytes));
}

void TestEnginePacket::refusesBadFrames_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("binary");
    QTest::newRow("empty text") << QByteArray() << false;
    QTest::newRow("unknown type 7") << QByteArray("7") << false;
    QTest::newRow("letter type") << QByteArray("x1") << false;
    // The type digit counts towards the limit: 1 + 64 = 65 bytes against the 64 allowed.
    QTest::newRow("text above payload") << QByteArray("4") + QByteArray(64, 'a') << false;
    QTest::newRow("binary above payload") << QByteArray(65, '\0') << true;
}

void TestEnginePacket::refusesBadFrames() {
    QFETCH(QByteArray, frame);
    QFETCH(bool, binary);
    const auto decoded =
        binary ? EnginePacket::decodeBinary(frame, 64) : EnginePacket::decodeText(frame, 64);
    QVERIFY(!decoded);
    QVERIFY(!decoded.error.isEmpty());
}

void TestEnginePacket::handshakeRoundTrips() {
    EngineHandshake handshake{"lv_VI97HAXpY6yYWAAAC", {}, 300, 200, 5000};
    const QByteArray json = handshake.toJson();
    // Compared as bytes, so the order of the keys is fixed too, and an empty list of upgrades is
    // written as [] rather than left out.
    QCOMPARE(
        json,
        QByteArray(
            R"({"sid":"lv_VI97HAXpY6yYWAAAC","upgrades":[],"pingInterval":300,"pingTimeout":200,"maxPayload":5000})"));
    const auto parsed = EngineHandshake::fromJson(json);
    QVERIFY(parsed);
    QCOMPARE(*parsed.value, handshake);
}

void TestEnginePacket::handshakeRefusesNonsense_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("not json") << QByteArray("{sid}");
    QTest::newRow("no sid") << QByteArray(R"({"pingInterval":1,"pingTimeout":1})");
    QTest::newRow("zero interval") << QByteArray(R"({"sid":"a","pingInterval":0,"pingTimeout":1})");
    // 1.5 is a valid JSON number above zero, so only a check for whole numbers refuses it.
    QTest::newRow("fractional timeout")
        << QByteArray(R"({"sid":"a","pingInterval":1,"pingTimeout":1.5})");
    // 1e12 is a whole number, so it takes an upper bound to refuse it; a day is 86400000 ms.
    QTest::newRow("timeout beyond a day")
        << QByteArray(R"({"sid":"a","pingInterval":1,"pingTimeout":1e12})");
}

void TestEnginePacket::handshakeRefusesNonsense() {
    QFETCH(QByteArray, json);
    QVERIFY(!EngineHandshake::fromJson(json));
}

QTEST_GUILESS_MAIN(TestEnginePacket)
#include "tst_enginepacket.moc"
