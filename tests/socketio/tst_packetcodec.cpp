// SPDX-License-Identifier: MIT
#include "socketio/JsonReader.h"
#include "socketio/PacketDecoder.h"
#include "socketio/PacketEncoder.h"

#include <QTest>

using sio::Array;
using sio::Packet;
using sio::PacketDecoder;
using sio::PacketEncoder;
using sio::Value;
using Type = sio::Packet::Type;
using Status = sio::PacketDecoder::Status;

// Checks the Socket.IO packet codec in both directions: a Packet becomes one text frame plus a
// list of binary attachments, and a PacketDecoder fed those frames gives the Packet back. The
// decoder keeps state between calls. A text frame that announces attachments leaves it Incomplete
// and reassembling until that many binary frames have followed, so the order of addText and
// addBinary matters. The other tests feed it bad texts and bad frame orders, and check that an
// error leaves nothing half assembled.
Q_DECLARE_METATYPE(sio::Packet)

namespace {

const QByteArray kBytes("\x01\x02\x03\x04", 4);

// The text must be valid JSON: the result is dereferenced without a check, so a typing error in a
// row is not reported as a test failure.
Value json(const char* text) {
    return *sio::JsonReader::read(QByteArray(text)).value;
}

// Fills the Packet by position, so the order of its fields matters here. Empty braces for id or
// data mean that the packet has none, which differs from data holding a JSON null.
Packet packet(Type type, const QString& nsp, std::optional<qint64> id, std::optional<Value> data) {
    return {type, nsp, id, std::move(data)};
}

} // namespace

class TestPacketCodec : public QObject {
    Q_OBJECT

private slots:
    void encodesAndDecodesTheProtocolExamples_data();
    void encodesAndDecodesTheProtocolExamples();
    void bytesAnywhereBecomePlaceholdersInOrder();
    void reassemblesABinaryPacketFromItsFrames();
    void refusesBadPackets_data();
    void refusesBadPackets();
    void refusesBadFrameSequences_data();
    void refusesBadFrameSequences();
    void recoversAfterAnError();
};

void TestPacketCodec::encodesAndDecodesTheProtocolExamples_data() {
    QTest::addColumn<Packet>("packet");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("attachments");

    // Byte strings of the Socket.IO protocol document, revision 5.
    QTest::newRow("connect main namespace")
        << packet(Type::Connect, "/", {}, {}) << QByteArray("0") << 0;
    // The main namespace is left out of the text, while another one is written and closed by a
    // comma, even when nothing follows it.
    QTest::newRow("connect namespace")
        << packet(Type::Connect, "/admin", {}, {}) << QByteArray("0/admin,") << 0;
    QTest::newRow("connect with auth")
        << packet(Type::Connect, "/admin", {}, json(R"({"token":"123"})"))
        << QByteArray(R"(0/admin,{"token":"123"})") << 0;
    QTest::newRow("connect answer")
        << packet(Type::Connect, "/", {}, json(R"({"sid":"oSO0OpakMV_3jnilAAAA"})"))
        << QByteArray(R"(0{"sid":"oSO0OpakMV_3jnilAAAA"})") << 0;
    QTest::newRow("connect error")
        << packet(Type::ConnectError, "/", {}, json(R"({"message":"Not authorized"})"))
        << QByteArray(R"(4{"message":"Not authorized"})") << 0;
    QTest::newRow("disconnect namespace")
        << packet(Type::Disconnect, "/admin", {}, {}) << QByteArray("1/admin,") << 0;
    QTest::newRow("event") << packet(Type::Event, "/", {}, json(R"(["foo"])"))
                           << QByteArray(R"(2["foo"])") << 0;
    QTest::newRow("event in namespace") << packet(Type::Event, "/admin", {}, json(R"(["bar"])"))
                                        << QByteArray(R"(2/admin,["bar"])") << 0;
    // The first digit is the type and the digits after it are the id, so 212 reads as type 2 with
    // id 12.
    QTest::newRow("event with ack id")
        << packet(Type::Event, "/", 12, json(R"(["foo"])")) << QByteArray(R"(212["foo"])") << 0;
    QTest::newRow("event in namespace with ack id")
        << packet(Type::Event, "/admin", 456, json(R"(["project:delete",123])"))
        << QByteArray(R"(2/admin,456["project:delete",123])") << 0;
    QTest::newRow("ack") << packet(Type::Ack, "/admin", 456, json("[]"))
                         << QByteArray("3/admin,456[]") << 0;
    QTest::newRow("ack with data")
        << packet(Type::Ack, "/", 12, json(R"(["bar"])")) << QByteArray(R"(312["bar"])") << 0;
    QTest::newRow("binary event") << packet(Type::BinaryEvent, "/", {}, Value(Array{"baz", kBytes}))
                                  << QByteArray(R"(51-["baz",{"_placeholder":true,"num":0}])") << 1;
    // Shows the parts in their full order: type 5, one attachment with its dash, the namespace
    // with its comma, the id 456, then the JSON with a placeholder where the bytes were.
    QTest::newRow("binary event in namespace with ack id")
        << packet(Type::BinaryEvent, "/admin", 456, Value(Array{"project:delete", kBytes}))
        << QByteArray(R"(51-/admin,456["project:delete",{"_placeholder":true,"num":0}])") << 1;
    QTest::newRow("binary ack") << packet(Type::BinaryAck, "/admin", 456, Value(Array{kBytes}))
                                << QByteArray(R"(61-/admin,456[{"_placeholder":true,"num":0}])")
                                << 1;
}

void TestPacketCodec::encodesAndDecodesTheProtocolExamples() {
    QFETCH(Packet, packet);
    QFETCH(QByteArray, text);
    QFETCH(int, attachments);

    const auto encoded = PacketEncoder::encode(packet);
    QCOMPARE(encoded.text, text);
    QCOMPARE(encoded.attachments.size(), attachments);

    PacketDecoder decoder;
    auto result = decoder.addText(text);
    // Without attachments the loop is skipped and the text alone must have completed the packet.
    // With one, the status has to be Incomplete before the frame goes in and Complete after it.
    for (const auto& frame : encoded.attachments) {
        QCOMPARE(result.status, Status::Incomplete);
        // Holds because the binary rows of the table carry kBytes and no other bytes.
        QCOMPARE(frame, kBytes);
        result = decoder.addBinary(frame);
    }
    QCOMPARE(result.status, Status::Complete);
    QCOMPARE(result.packet, packet);
}

// Placeholders are numbered in the order the bytes are met, going down into objects and arrays
// before moving on: img is 0, second is 1, and third, one array deeper, is 2. The attachment list
// has to follow the same order, since the number is the index into it.
void TestPacketCodec::bytesAnywhereBecomePlaceholdersInOrder() {
    Value body;
    body.insert("prompt", "p").insert("file", QByteArray("img")).insert("chatId", nullptr);
    Value nested;
    nested.insert("list", Array{QByteArray("second"), Value(Array{QByteArray("third")})});
    // Built as an event without naming a binary type, yet the text starts with 5: the bytes inside
    // the arguments decide that. The 3 after it is the attachment count.
    const auto encoded = PacketEncoder::encode(Packet::event("/", "/query", {body, nested}));
    QCOMPARE(
        encoded.text,
        QByteArray(
            R"(53-["/query",{"prompt":"p","file":{"_placeholder":true,"num":0},"chatId":null},)"
            R"({"list":[{"_placeholder":true,"num":1},[{"_placeholder":true,"num":2}]]}])"));
    QCOMPARE(encoded.attachments, (QList<QByteArray>{"img", "second", "third"}));
}

// The placeholders name attachment 1 before attachment 0, so the arguments come out as second,
// first although the frames arrive the other way round. This fails if attachments are filled in by
// order of appearance instead of by number.
void TestPacketCodec::reassemblesABinaryPacketFromItsFrames() {
    PacketDecoder decoder;
    QCOMPARE(
        decoder.addText(R"(52-["two",{"_placeholder":true,"num":1},{"_placeholder":true,"num":0}])")
            .status,
        Status::Incomplete);
    QVERIFY(decoder.isReassembling());
    // One of two announced frames has arrived, so the packet must not be handed out yet.
    QCOMPARE(decoder.addBinary("first").status, Status::Incomplete);
    const auto result = decoder.addBinary("second");
    QCOMPARE(result.status, Status::Complete);
    QVERIFY(!decoder.isReassembling());
    QCOMPARE(result.packet.eventName(), QStringLiteral("two"));
    QCOMPARE(result.packet.eventArgs(), (sio::Args{QByteArray("second"), QByteArray("first")}));
    // Handed to the handlers, the arguments move out and the name stays.
    sio::Packet taken = result.packet;
    QCOMPARE(taken.takeEventArgs(), (sio::Args{QByteArray("second"), QByteArray("first")}));
    QCOMPARE(taken.eventName(), QStringLiteral("two"));
    QVERIFY(taken.eventArgs().empty());
}

// Each text must be refused by itself, on a fresh decoder, with no further frame needed to notice
// the problem.
void TestPacketCodec::refusesBadPackets_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("unknown type") << QByteArray(R"(7["x"])");
    QTest::newRow("malformed json") << QByteArray(R"(2["x",)");
    QTest::newRow("event without array") << QByteArray(R"(2{"a":1})");
    QTest::newRow("event with empty array") << QByteArray("2[]");
    QTest::newRow("event with object name") << QByteArray(R"(2[{}])");
    QTest::newRow("reserved event name") << QByteArray(R"(2["disconnect"])");
    QTest::newRow("disconnect with data") << QByteArray(R"(1{"a":1})");
    QTest::newRow("connect with array") << QByteArray("0[1]");
    QTest::newRow("connect error without data") << QByteArray("4");
    QTest::newRow("ack without id") << QByteArray("3[]");
    QTest::newRow("binary without count") << QByteArray(R"(5["x"])");
    QTest::newRow("binary with zero attachments") << QByteArray(R"(50-["x"])");
    // Read as type 5 with a count of 11, which has to be above the decoder's limit.
    QTest::newRow("too many attachments") << QByteArray(R"(511-["x"])");
    // The count is 999999999, which fits a 32-bit integer, so an overflow check would not catch
    // it. Refusing it at once avoids waiting for frames that will not come.
    QTest::newRow("huge attachment count") << QByteArray(R"(5999999999-["x"])");
    QTest::newRow("ack id beyond a safe integer") << QByteArray("31234567890123456[]");
    // Makes an array of 101 zeros. The first stands where the event name goes, which leaves 100
    // arguments.
    QTest::newRow("too many arguments") << "2[" + QByteArray("0,").repeated(100) + "0]";
    // Three bytes before the letters and two after them make 1000005 bytes of otherwise
    // well-formed event.
    QTest::newRow("above the maximum payload") << R"(2[")" + QByteArray(1000000, 'a') + R"("])";
}

void TestPacketCodec::refusesBadPackets() {
    QFETCH(QByteArray, text);
    PacketDecoder decoder;
    const auto result = decoder.addText(text);
    QCOMPARE(result.status, Status::Error);
    QVERIFY(!result.error.isEmpty());
}

// The two lists run side by side: binary[i] says how frames[i] is fed to the decoder, so both need
// the same length in a row.
void TestPacketCodec::refusesBadFrameSequences_data() {
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QList<bool>>("binary");
    QTest::newRow("binary frame first") << QList<QByteArray>{"bytes"} << QList<bool>{true};
    QTest::newRow("text where an attachment is due")
        << QList<QByteArray>{R"(51-["x",{"_placeholder":true,"num":0}])", R"(2["y"])"}
        << QList<bool>{false, false};
    // One attachment allows index 0 and no other, so 1 already points past the end.
    QTest::newRow("placeholder index without attachment")
        << QList<QByteArray>{R"(51-["x",{"_placeholder":true,"num":1}])", "bytes"}
        << QList<bool>{false, true};
    QTest::newRow("placeholder with text index")
        << QList<QByteArray>{R"(51-["x",{"_placeholder":true,"num":"0"}])", "bytes"}
        << QList<bool>{false, true};
    QTest::newRow("negative placeholder index")
        << QList<QByteArray>{R"(51-["x",{"_placeholder":true,"num":-1}])", "bytes"}
        << QList<bool>{false, true};
}

void TestPacketCodec::refusesBadFrameSequences() {
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QList<bool>, binary);
    PacketDecoder decoder;
    PacketDecoder::Result result;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        // Each result replaces the one before, so the last frame decides. If a bad placeholder is
        // refused with the text, the bytes after it are an error as well, being a binary frame
        // that no packet waits for.
        result = binary[i] ? decoder.addBinary(frames[i]) : decoder.addText(frames[i]);
    }
    QCOMPARE(result.status, Status::Error);
    QVERIFY(!decoder.isReassembling());
}

// The text frame that arrives in place of the attachment is an error, and it also ends the
// unfinished packet. The same decoder then has to take the next packet without being reset or
// replaced.
void TestPacketCodec::recoversAfterAnError() {
    PacketDecoder decoder;
    QCOMPARE(decoder.addText(R"(51-["x",{"_placeholder":true,"num":0}])").status,
             Status::Incomplete);
    QCOMPARE(decoder.addText(R"(2["y"])").status, Status::Error);
    const auto result = decoder.addText(R"(2["z"])");
    QCOMPARE(result.status, Status::Complete);
    QCOMPARE(result.packet.eventName(), QStringLiteral("z"));
}

// The application object here has no GUI. Since the test class is declared in a .cpp file, its
// generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestPacketCodec)
#include "tst_packetcodec.moc"
