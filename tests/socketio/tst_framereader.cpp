// SPDX-License-Identifier: MIT
#include "ClientFrames.h"
#include "socketio/FrameReader.h"

#include <QTest>

using sio::FrameReader;

namespace {

// Feeds bytes as a WebSocket client would send them to a FrameReader and checks the messages,
// control frames and errors that come out. A row holds the wire bytes, built by the frame helpers,
// and the expected items as short strings; readAll appends the chunks, drains the reader after
// each and turns items into such strings with describe. The same wire is read whole and cut in
// many places, since the result must not depend on how it was split. The UTF-8 check is also
// tested by itself.
constexpr quint64 kMaxMessage = 70000;

// Combined with an opcode in the first byte of a frame. Without it, more fragments of the message
// are to follow.
constexpr quint8 kFin = 0x80;
constexpr quint8 kContinuation = 0x0;
constexpr quint8 kText = 0x1;
constexpr quint8 kBinary = 0x2;
constexpr quint8 kClose = 0x8;
constexpr quint8 kPing = 0x9;
constexpr quint8 kPong = 0xA;

// A header with no payload behind it, for lengths that the reader must judge before the payload
// comes.
QByteArray header(quint8 first, quint64 length, bool masked = true) {
    return sio::test::clientFrameHeader(first, length, masked);
}

// The key is not zero by default, so a reader that forgot to unmask would fail. An unmasked frame
// from a client is a breach of the protocol.
QByteArray frame(quint8 first, const QByteArray& payload, quint32 key = 0x37fa213d,
                 bool masked = true) {
    return sio::test::clientFrame(first, payload, key, masked);
}

// The code goes first, high byte first: 1000 is 0x03E8 and gives the bytes 03 E8.
QByteArray closePayload(quint16 code, const QByteArray& reason = {}) {
    return QByteArray(1, char(code >> 8)) + char(code & 0xFF) + reason;
}

// Gives each kind its own prefix, so a test can compare order, kind and content in one list.
// Binary is shown in hex to keep unprintable bytes readable, and an error by its code alone, so
// its wording may change freely.
QString describe(const FrameReader::Item& item) {
    using Kind = FrameReader::Kind;
    const QString payload = QString::fromLatin1(item.payload.toByteArray());
    switch (item.kind) {
    case Kind::Text:
        return "text:" + QString::fromUtf8(item.payload.toByteArray());
    case Kind::Binary:
        return "binary:" + QString::fromLatin1(item.payload.toByteArray().toHex());
    case Kind::Ping:
        return "ping:" + payload;
    case Kind::Pong:
        return "pong:" + payload;
    case Kind::Close:
        return QStringLiteral("close:%1:%2").arg(item.code).arg(item.reason);
    case Kind::Error:
        return QStringLiteral("error:%1").arg(item.code);
    case Kind::None:
        break;
    }
    return {};
}

// Everything the reader gives for the chunks, in order.
QStringList readAll(const QList<QByteArrayView>& chunks) {
    FrameReader reader(kMaxMessage);
    QStringList items;
    for (const QByteArrayView chunk : chunks) {
        reader.append(chunk);
        // The reader may hold several items after one append, so it is drained before the next
        // chunk. Close and Error must be given once and then be followed by None, or this loop
        // would not end.
        for (auto item = reader.next(); item.kind != FrameReader::Kind::None;
             item = reader.next()) {
            items << describe(item);
        }
    }
    return items;
}

} // namespace

class TestFrameReader : public QObject {
    Q_OBJECT

private slots:
    void readsWhatAClientSends_data();
    void readsWhatAClientSends();
    void acceptsOnlyUtf8_data();
    void acceptsOnlyUtf8();
};

void TestFrameReader::readsWhatAClientSends_data() {
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QStringList>("items");
    const QByteArray big(kMaxMessage, 'z');
    QTest::newRow("short text") << frame(kFin | kText, "42[\"x\"]")
                                << QStringList{"text:42[\"x\"]"};
    QTest::newRow("text in Cyrillic")
        << frame(kFin | kText, "4привет") << QStringList{"text:4привет"};
    QTest::newRow("empty text") << frame(kFin | kText, "") << QStringList{"text:"};
    // 300 does not fit the 125 that the short form can hold, so the length takes two bytes.
    QTest::newRow("two-byte length")
        << frame(kFin | kText, QByteArray(300, 'a')) << QStringList{"text:" + QString(300, 'a')};
    // 70000 is above 65535, the largest two-byte length, which is why the limit was set that high.
    QTest::newRow("eight-byte length") << frame(kFin | kBinary, big, 0xdeadbeef)
                                       << QStringList{"binary:" + QString::fromLatin1(big.toHex())};
    QTest::newRow("zero mask") << frame(kFin | kText, "4hi", 0) << QStringList{"text:4hi"};
    QTest::newRow("binary") << frame(kFin | kBinary, QByteArray("\x00\xff\x04", 3))
                            << QStringList{"binary:00ff04"};
    QTest::newRow("several messages in one read")
        << frame(kFin | kText, "1") + frame(kFin | kBinary, "\x01", 1) + frame(kFin | kText, "2")
        << QStringList{"text:1", "binary:01", "text:2"};
    // Each fragment has its own key, so unmasking must start afresh with every frame.
    QTest::newRow("fragments") << frame(kText, "hel", 1) + frame(kContinuation, "lo", 2) +
                                      frame(kFin | kContinuation, "!")
                               << QStringList{"text:hello!"};
    // The two bytes of one letter, D0 B8, fall into different fragments. Neither is valid UTF-8
    // alone, so the check has to span the whole message.
    QTest::newRow("a character cut between fragments")
        << frame(kText, "4пр\xd0") + frame(kFin | kContinuation, "\xb8вет")
        << QStringList{"text:4привет"};
    // Control frames are given as soon as they are read, ahead of the message they interrupt, and
    // must not disturb the part gathered so far.
    QTest::newRow("ping and pong between fragments")
        << frame(kBinary, "\x01", 1) + frame(kFin | kPing, "p") + frame(kContinuation, "\x02") +
               frame(kFin | kPong, "q") + frame(kFin | kContinuation, "\x03")
        << QStringList{"ping:p", "pong:q", "binary:010203"};
    QTest::newRow("ping with the longest payload")
        << frame(kFin | kPing, QByteArray(125, 'p')) << QStringList{"ping:" + QString(125, 'p')};
    QTest::newRow("message after fragments")
        << frame(kText, "a") + frame(kFin | kContinuation, "b") + frame(kFin | kText, "c")
        << QStringList{"text:ab", "text:c"};
    QTest::newRow("close with code and reason")
        << frame(kFin | kClose, closePayload(1000, "пока")) + frame(kFin | kText, "after")
        << QStringList{"close:1000:пока"};
    // An empty payload is allowed and is reported as 1000, the normal closure.
    QTest::newRow("close without a code") << frame(kFin | kClose, "") << QStringList{"close:1000:"};
    QTest::newRow("close with an application's code")
        << frame(kFin | kClose, closePayload(4000)) << QStringList{"close:4000:"};
    QTest::newRow("close with a registered code")
        << frame(kFin | kClose, closePayload(1012)) << QStringList{"close:1012:"};

    // Breaches of the protocol: what came before still counts, nothing after does.
    QTest::newRow("unmasked frame")
        << frame(kFin | kText, "1") + frame(kFin | kText, "2", 0, false) + frame(kFin | kText, "3")
        << QStringList{"text:1", "error:1002"};
    for (const quint8 reserved : {0x40, 0x20, 0x10}) {
        QTest::addRow("reserved bit %x", reserved)
            << frame(kFin | reserved | kText, "x") << QStringList{"error:1002"};
    }
    // Both ends of the two reserved ranges, 3 to 7 for data and B to F for control frames.
    for (const quint8 opcode : {0x3, 0x7, 0xB, 0xF}) {
        QTest::addRow("reserved opcode %x", opcode)
            << frame(kFin | opcode, "x") << QStringList{"error:1002"};
    }
    QTest::newRow("control frame over 125 bytes")
        << frame(kFin | kPing, QByteArray(126, 'p')) << QStringList{"error:1002"};
    QTest::newRow("fragmented ping") << frame(kPing, "p") << QStringList{"error:1002"};
    QTest::newRow("fragmented close")
        << frame(kClose, closePayload(1000)) << QStringList{"error:1002"};
    QTest::newRow("continuation without a message")
        << frame(kFin | kContinuation, "x") << QStringList{"error:1002"};
    QTest::newRow("new message inside a fragmented one")
        << frame(kText, "a") + frame(kFin | kText, "b") << QStringList{"error:1002"};
    // Refused as a malformed length, 1002, and not as too big a message, 1009, so this check must
    // come before the limit.
    QTest::newRow("length with the top bit set")
        << header(kFin | kBinary, 0x8000000000000001ULL) + "abcd" << QStringList{"error:1002"};
    // A code needs two bytes, so a payload has to be empty or at least that long.
    QTest::newRow("close with a one-byte payload")
        << frame(kFin | kClose, "\x03") << QStringList{"error:1002"};
    // 999 and 5000 lie just outside the range of codes, 1004, 1005, 1006 and 1015 must not be sent
    // in a frame, and 2999 is not a registered code.
    for (const quint16 code : {999, 1004, 1005, 1006, 1015, 2999, 5000}) {
        QTest::addRow("close with code %d", code)
            << frame(kFin | kClose, closePayload(code)) << QStringList{"error:1002"};
    }
    QTest::newRow("close reason not UTF-8")
        << frame(kFin | kClose, closePayload(1000, "\xc3\x28")) << QStringList{"error:1007"};
    QTest::newRow("text not UTF-8") << frame(kFin | kText, "4ok") + frame(kFin | kText, "4\xff")
                                    << QStringList{"text:4ok", "error:1007"};
    // D0 opens a two-byte character that the next fragment could still finish; the "a" there is
    // what makes it invalid.
    QTest::newRow("fragmented text not UTF-8")
        << frame(kText, "4\xd0") + frame(kFin | kContinuation, "a") << QStringList{"error:1007"};
    QTest::newRow("binary may hold anything")
        << frame(kFin | kBinary, "\xff\xc0", 7) << QStringList{"binary:ffc0"};
    // 69999 + 1 bytes is exactly the limit, which applies to the whole message and not to single
    // frames.
    QTest::newRow("message at the limit")
        << frame(kText, big.left(kMaxMessage - 1)) + frame(kFin | kContinuation, "y")
        << QStringList{"text:" + QString(kMaxMessage - 1, 'z') + "y"};
    // Refused from the header alone: the payload is never waited for.
    QTest::newRow("frame over the limit")
        << header(kFin | kBinary, kMaxMessage + 1) << QStringList{"error:1009"};
    // The first fragment fills the limit by itself, so a header announcing one more byte is enough
    // to refuse.
    QTest::newRow("fragments over the limit")
        << frame(kText, big) + header(kFin | kContinuation, 1) << QStringList{"error:1009"};
}

// Whatever way the bytes are cut into reads, the same messages come out.
void TestFrameReader::readsWhatAClientSends() {
    QFETCH(QByteArray, wire);
    QFETCH(QStringList, items);
    QCOMPARE(readAll({wire}), items);
    // Every cut near the frames' edges, and a sample of those deep in a long payload.
    for (qsizetype cut = 1; cut < wire.size();
         cut += (cut < 400 || wire.size() - cut < 400) ? 1 : 997) {
        const QByteArrayView whole(wire);
        const QStringList got = readAll({whole.first(cut), whole.sliced(cut)});
        // Compared by hand so that a failure names the cut that caused it.
        if (got != items) {
            QFAIL(qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(got.join(u'|'))));
        }
    }
    // Byte by byte, each field of a header arrives in pieces. Long wires are left out to keep the
    // test quick.
    if (wire.size() < 400) {
        QList<QByteArrayView> bytes;
        for (qsizetype i = 0; i < wire.size(); ++i) {
            bytes << QByteArrayView(wire).sliced(i, 1);
        }
        QCOMPARE(readAll(bytes), items);
    }
}

void TestFrameReader::acceptsOnlyUtf8_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << QByteArray() << true;
    // 19 characters, which is two words of eight bytes and three left over, for a check that skips
    // ASCII by the word.
    QTest::newRow("ASCII longer than a word") << QByteArray("0123456789abcdefXYZ") << true;
    QTest::newRow("two, three and four bytes") << QByteArray("ж€😀 after") << true;
    QTest::newRow("highest code point") << QByteArray("\xf4\x8f\xbf\xbf") << true;
    // The bad byte comes right after eight good ones, where a check by the word would start its
    // second word.
    QTest::newRow("lone continuation") << QByteArray("abcdefgh\x80") << false;
    // Would decode to U+007F, which fits in one byte.
    QTest::newRow("overlong two bytes") << QByteArray("\xc1\xbf") << false;
    // Would decode to U+07FF, which fits in two bytes.
    QTest::newRow("overlong three bytes") << QByteArray("\xe0\x9f\xbf") << false;
    // Would decode to U+FFFF, which fits in three bytes.
    QTest::newRow("overlong four bytes") << QByteArray("\xf0\x8f\xbf\xbf") << false;
    // Would decode to U+D800, the first surrogate, which UTF-8 does not allow.
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
    // Would decode to U+110000, one past the highest code point.
    QTest::newRow("above the highest code point") << QByteArray("\xf4\x90\x80\x80") << false;
    QTest::newRow("lead byte F5") << QByteArray("\xf5\x80\x80\x80") << false;
    // A three-byte character without its last byte; the check must neither accept it nor read past
    // the end.
    QTest::newRow("cut at the end") << QByteArray("ok\xe2\x82") << false;
    QTest::newRow("missing continuation") << QByteArray("\xe2\x28\xa1") << false;
}

void TestFrameReader::acceptsOnlyUtf8() {
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QCOMPARE(FrameReader::isValidUtf8(text), valid);
}

QTEST_GUILESS_MAIN(TestFrameReader)
#include "tst_framereader.moc"
