// SPDX-License-Identifier: MIT
#include "socketio/JsonReader.h"
#include "socketio/JsonWriter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using sio::Array;
using sio::JsonReader;
using sio::JsonWriter;
using sio::Object;
using sio::Value;

// Pins down the JSON text that JsonWriter produces and the text that JsonReader accepts, with
// sio::Value as the form between them. One data table compares written bytes with fixed text, one
// sends text through the reader and back out through the writer, and one expects a refusal with a
// message. The remaining tests cover repeated keys, nesting depth and the conversion to and from
// Qt's own JSON types. The metatype declaration lets a Value travel as a test column through
// addColumn and QFETCH.
Q_DECLARE_METATYPE(sio::Value)

class TestJson : public QObject {
    Q_OBJECT

private slots:
    void writesCompactTextInStoredKeyOrder_data();
    void writesCompactTextInStoredKeyOrder();
    void readsWhatItWrites_data();
    void readsWhatItWrites();
    void refusesMalformedText_data();
    void refusesMalformedText();
    void repeatedKeyKeepsFirstPlaceAndLastValue();
    void boundsNesting();
    void convertsToAndFromQJson();
};

void TestJson::writesCompactTextInStoredKeyOrder_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<QByteArray>("text");

    Value body;
    body.insert("prompt", "hi").insert("model", "m").insert("chatId", nullptr);
    QTest::newRow("keys unsorted")
        << body << QByteArray(R"({"prompt":"hi","model":"m","chatId":null})");
    // 2 to the 40th is 1099511627776, beyond 32 bits, so the row fails if an integer is narrowed
    // or printed with an exponent.
    QTest::newRow("integers without fraction")
        << Value(Array{1, -7, qint64(1) << 40}) << QByteArray("[1,-7,1099511627776]");
    // On the small side the exponent form starts between 0.000001 and 1e-7; on the large side 1e21
    // already has it, with an explicit plus sign.
    QTest::newRow("fractions shortest") << Value(Array{0.1, 2.5, -1e-7, 0.000001, 1.5e300, 1e21})
                                        << QByteArray("[0.1,2.5,-1e-7,0.000001,1.5e+300,1e+21]");
    QTest::newRow("non-finite as null")
        << Value(Array{std::numeric_limits<double>::infinity()}) << QByteArray("[null]");
    // The control character has no short escape and takes the four-digit form, while the slash
    // stays bare. In the source literal the slash also ends the hex escape, as it is no hex digit.
    QTest::newRow("escapes") << Value(QString::fromUtf8("a\"b\\c\n\t\x01/"))
                             << QByteArray(R"("a\"b\\c\n\t\u0001/")");
    QTest::newRow("cyrillic and emoji as UTF-8")
        << Value(QString::fromUtf8("Привет 😀")) << QByteArray("\"Привет 😀\"");
    // A high surrogate without its partner has no valid UTF-8 form, so it has to be spelled as six
    // ASCII characters.
    QTest::newRow("lone surrogate escaped")
        << Value(QString(QChar(0xd800))) << QByteArray(R"("\ud800")");
    QTest::newRow("empty containers") << Value(Array{Array{}, Object{}}) << QByteArray("[[],{}]");
    QTest::newRow("literals") << Value(Array{true, false, nullptr})
                              << QByteArray("[true,false,null]");
}

void TestJson::writesCompactTextInStoredKeyOrder() {
    QFETCH(Value, value);
    QFETCH(QByteArray, text);
    QCOMPARE(JsonWriter::write(value), text);
}

void TestJson::readsWhatItWrites_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("object order") << QByteArray(R"({"z":1,"a":[true,null,"x"],"m":{}})");
    QTest::newRow("numbers") << QByteArray("[0,-0.5,12345678901234,1.5e+300]");
    QTest::newRow("unicode") << QByteArray("\"Привет 😀\"");
    QTest::newRow("escapes") << QByteArray(R"("\"\\\n\u0001")");
    // A byte-order mark inside a string is text, wherever a run of raw bytes starts.
    QTest::newRow("byte-order mark opening a string") << QByteArray("\"\xEF\xBB\xBF\xEF\xBB\xBF"
                                                                    "a\"");
    QTest::newRow("byte-order mark after an escape") << QByteArray("\"\\n\xEF\xBB\xBF\"");
    QTest::newRow("byte-order mark opening a key") << QByteArray("{\"\xEF\xBB\xBF\":1}");
}

// Compares byte for byte, so a row must already be in the writer's own form: no spaces, and
// 1.5e+300 with its sign.
void TestJson::readsWhatItWrites() {
    QFETCH(QByteArray, text);
    const auto parsed = JsonReader::read(text);
    // Ends the test on failure, before parsed.value is dereferenced.
    QVERIFY2(parsed, qPrintable(parsed.error));
    QCOMPARE(JsonWriter::write(*parsed.value), text);
}

void TestJson::refusesMalformedText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("unterminated array") << QByteArray("[1,2");
    QTest::newRow("trailing comma") << QByteArray("[1,]");
    QTest::newRow("single quotes") << QByteArray("['a']");
    QTest::newRow("leading zero") << QByteArray("01");
    QTest::newRow("bare word") << QByteArray("undefined");
    // This literal is not raw, so a real newline byte sits inside the JSON string. In the two rows
    // below the backslash itself reaches the reader.
    QTest::newRow("raw control character") << QByteArray("\"a\nb\"");
    QTest::newRow("bad escape") << QByteArray(R"("\x")");
    QTest::newRow("short unicode escape") << QByteArray(R"("\u12")");
    QTest::newRow("trailing garbage") << QByteArray("{} x");
    QTest::newRow("missing colon") << QByteArray(R"({"a" 1})");
    // Correct by JSON's grammar, but the largest double is about 1.8e308, so the reader must
    // refuse it instead of yielding infinity.
    QTest::newRow("number out of range") << QByteArray("1e999");
}

void TestJson::refusesMalformedText() {
    QFETCH(QByteArray, text);
    const auto parsed = JsonReader::read(text);
    QVERIFY(!parsed);
    QVERIFY(!parsed.error.isEmpty());
}

void TestJson::repeatedKeyKeepsFirstPlaceAndLastValue() {
    const auto parsed = JsonReader::read(R"({"a":1,"b":2,"a":3})");
    QVERIFY(parsed);
    QCOMPARE(JsonWriter::write(*parsed.value), QByteArray(R"({"a":3,"b":2})"));

    // Past the size where an index takes over, the rule is the same.
    QByteArray wide = "{";
    // Writes k0 to k39, each with a comma after it, so that the repeated k3 can close the object.
    // The text then has 41 members and the value 40.
    for (int i = 0; i < 40; ++i) {
        wide += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
    }
    wide += R"("k3":"last"})";
    const auto widened = JsonReader::read(wide);
    QVERIFY(widened);
    QCOMPARE(widened.value->toObject().size(), size_t(40));
    QCOMPARE((*widened.value)["k3"].toString(), QStringLiteral("last"));
}

void TestJson::boundsNesting() {
    const int allowed = JsonReader::kMaxDepth;
    QVERIFY(JsonReader::read(QByteArray(allowed, '[') + QByteArray(allowed, ']')));
    // The brackets balance, so depth is the one thing wrong with this text.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    QVERIFY(!JsonReader::read(deep));
}

void TestJson::convertsToAndFromQJson() {
    Value value;
    value.insert("bytes", QByteArray("\x01\x02")).insert("n", 3).insert("list", Array{"a"});
    const QJsonValue json = value.toJson();
    // JSON has no byte type, so the bytes become Base64 text: 01 02 splits into the six-bit groups
    // 0, 16 and 8, which are A, Q and I, plus one padding sign.
    QCOMPARE(json.toObject().value("bytes").toString(), QStringLiteral("AQI="));
    QCOMPARE(json.toObject().value("n").toInt(), 3);

    const Value back = Value::fromJson(json);
    QCOMPARE(back["n"].toInteger(), 3);
    QCOMPARE(back["list"].toArray().front().toString(), QStringLiteral("a"));
}

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
