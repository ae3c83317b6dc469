// SPDX-License-Identifier: MIT
#include "core/CopyWith.h"
#include "core/Errors.h"
#include "core/JsonReader.h"
#include "domain/model/ImageModel.h"
#include "domain/model/Message.h"
#include "infrastructure/dto/AppConfigDto.h"
#include "infrastructure/dto/ChatInfoDto.h"
#include "infrastructure/dto/GptModelDto.h"
#include "infrastructure/dto/MessageResponseDto.h"
#include "infrastructure/dto/UserInfoDto.h"
#include "infrastructure/mapper/ChatInfoMapper.h"
#include "infrastructure/mapper/GptModelMapper.h"
#include "infrastructure/mapper/MessageResponseMapper.h"
#include "support/TestTimeZone.h"

#include <QTest>

using namespace kavex;

namespace {

// Local times are checked at UTC+3 (POSIX form, no tz database needed).
const kavex::test::TestTimeZone zone("MSK-3");

// Goes through JsonReader so that a mistyped fixture throws, where QJsonDocument would quietly
// give an empty object.
QJsonObject json(const char* text) {
    return JsonReader::parseObject(QByteArray(text), QStringLiteral("test"));
}

// Lets a data row say which parser to run, since a test column can hold a value but not a type;
// parse() turns it back into a call.
enum class Record { ChatInfoDto, MessageResponseDto, GptModelDto, UserInfoDto, AppConfigDto };

// The results are dropped because callers only care about what is thrown. The switch has no
// default, so the compiler can warn when a new Record is not handled.
void parse(Record record, const QJsonObject& object) {
    switch (record) {
    case Record::ChatInfoDto:
        (void)ChatInfoDto::fromJson(object);
        break;
    case Record::MessageResponseDto:
        // As the chat repository reads a pair: its chat's dates are read by the mapper.
        (void)MessageResponseMapper::fromDto(MessageResponseDto::fromJson(object));
        break;
    case Record::GptModelDto:
        (void)GptModelDto::fromJson(object);
        break;
    case Record::UserInfoDto:
        (void)UserInfoDto::fromJson(object);
        break;
    case Record::AppConfigDto:
        (void)AppConfigDto::fromJson(object);
        break;
    }
}

// Leaves out image, deprecated and description on purpose, to show how absent keys are read. The
// parsing, serialising and mapping tests share it, so a change here also changes the JSON they
// expect.
const char* kModel = R"({"title":"GPT","id":"gpt-4o","svg":"<svg/>","stars":4,"take":3})";

} // namespace

// Needed for the Record column in QFETCH; the macro has to stand at global scope, after the enum.
Q_DECLARE_METATYPE(Record)

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void modelWithoutFlagsParsesWithBothFalse() {
        const GptModelDto dto = GptModelDto::fromJson(json(kModel));
        QCOMPARE(dto.stars, 4.0);
        QCOMPARE(dto.take, 3);
        QVERIFY(!dto.image);
        QVERIFY(!dto.deprecated);
        QVERIFY(!dto.description);
        // An explicit null for image counts as false, the same as a missing key, while the flag
        // given as true is kept.
        const GptModelDto nulls = GptModelDto::fromJson(json(
            R"({"title":"T","id":"i","svg":"s","stars":1.5,"take":2.9,"image":null,"deprecated":true,"description":"d"})"));
        QCOMPARE(nulls.take, 2); // truncated
        QVERIFY(!nulls.image);
        QVERIFY(nulls.deprecated);
        QCOMPARE(nulls.description, QStringLiteral("d"));
    }

    void storedPairParsesNumbersAndNestedChat() {
        const MessageResponseDto dto = MessageResponseDto::fromJson(json(
            R"({"id":12.0,"question":"q","response":"r","image_url":null,
                "chatInfo":{"id":"c","name":"n","createdAt":"2024-05-01T10:00:00Z","updatedAt":"2024-05-01T11:00:00.5Z"}})"));
        // A whole number written as 12.0 is still accepted as an integer id.
        QCOMPARE(dto.id, 12);
        QVERIFY(!dto.imageUrl);
        QVERIFY(dto.chatInfo);
        const MessageResponse pair = MessageResponseMapper::fromDto(dto);
        QVERIFY(pair.chatInfo->createdAt.isUtc()); // a pair keeps its chat's dates as sent
        // The round trip is compared as parsed values, not as text, because writing a date can
        // change its form: a time without a fraction gains ".000".
        QCOMPARE(MessageResponseMapper::fromDto(MessageResponseMapper::toDto(pair)), pair);
    }

    // The flag separates two kinds of failure. A missing key, a null or a value of the wrong JSON
    // type is a TypeError; a value of the right type that cannot be used, such as an unreadable
    // date or a number out of range, is a FormatError.
    void badInputRaisesTypeOrFormatError_data() {
        QTest::addColumn<Record>("record");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("formatError");
        // The dates "x" and "y" are not real dates, but reading a ChatInfoDto must complain about
        // the null name with a TypeError, not about them.
        QTest::newRow("chat name null")
            << Record::ChatInfoDto
            << QByteArray(R"({"id":"1","name":null,"createdAt":"x","updatedAt":"y"})") << false;
        QTest::newRow("chat id missing")
            << Record::ChatInfoDto << QByteArray(R"({"name":"n","createdAt":"x","updatedAt":"y"})")
            << false;
        QTest::newRow("chat id a number")
            << Record::ChatInfoDto
            << QByteArray(R"({"id":1,"name":"n","createdAt":"x","updatedAt":"y"})") << false;
        QTest::newRow("pair id text")
            << Record::MessageResponseDto
            << QByteArray(R"({"id":"12","question":"q","response":"r"})") << false;
        // Valid JSON, but 1e300 is far beyond any 64-bit integer, so the type is right and the
        // value is not.
        QTest::newRow("pair id huge")
            << Record::MessageResponseDto
            << QByteArray(R"({"id":1e300,"question":"q","response":"r"})") << true;
        // Only createdAt is unreadable; updatedAt is a proper date, so the error has a single
        // cause.
        QTest::newRow("pair chat bad date")
            << Record::MessageResponseDto
            << QByteArray(
                   R"({"id":1,"question":"q","response":"r","chatInfo":{"id":"c","name":"n","createdAt":"yesterday","updatedAt":"2024-01-01"}})")
            << true;
        QTest::newRow("pair chat not object")
            << Record::MessageResponseDto
            << QByteArray(R"({"id":1,"question":"q","response":"r","chatInfo":"c"})") << false;
        QTest::newRow("model stars text")
            << Record::GptModelDto
            << QByteArray(R"({"title":"T","id":"i","svg":"s","stars":"4","take":1})") << false;
        // Null and missing flags are read as false, but text is not converted to a flag.
        QTest::newRow("model image text")
            << Record::GptModelDto
            << QByteArray(R"({"title":"T","id":"i","svg":"s","stars":4,"take":1,"image":"yes"})")
            << false;
        QTest::newRow("model take missing")
            << Record::GptModelDto << QByteArray(R"({"title":"T","id":"i","svg":"s","stars":4})")
            << false;
        QTest::newRow("user email number")
            << Record::UserInfoDto << QByteArray(R"({"email":5})") << false;
        QTest::newRow("config value null")
            << Record::AppConfigDto << QByteArray(R"({"contactFormShowIn":null})") << false;
        // Tests the lower bound: -1e19 lies below the smallest signed 64-bit integer, about
        // -9.22e18.
        QTest::newRow("config value -huge")
            << Record::AppConfigDto << QByteArray(R"({"contactFormShowIn":-1e19})") << true;
    }
    void badInputRaisesTypeOrFormatError() {
        QFETCH(Record, record);
        QFETCH(QByteArray, text);
        QFETCH(bool, formatError);
        // Kept outside the checks below, so that a mistake in a row's JSON text is not taken for
        // the expected exception.
        const QJsonObject object = JsonReader::parseObject(text, QStringLiteral("test"));
        if (formatError) {
            // The macro needs the exception type at compile time, which is why the row carries a
            // bool and the code branches on it.
            QVERIFY_THROWS_EXCEPTION(FormatError, parse(record, object));
        } else {
            QVERIFY_THROWS_EXCEPTION(TypeError, parse(record, object));
        }
    }

    // Text cut short is a FormatError, while well-formed JSON whose top level is an array is a
    // TypeError.
    void malformedJsonTextIsAFormatError() {
        QVERIFY_THROWS_EXCEPTION(FormatError,
                                 JsonReader::parseObject("{\"id\":", QStringLiteral("t")));
        QVERIFY_THROWS_EXCEPTION(TypeError, JsonReader::parseObject("[1,2]", QStringLiteral("t")));
    }

    // Compares exact bytes, because key order is part of the result. QJsonObject sorts its keys,
    // so building the text through one would put "deprecated" first and fail here.
    void serialisesKeysInTheirStatedOrder() {
        GptModelDto model = GptModelDto::fromJson(json(kModel));
        // Values absent from kModel are still written out: description as null, both flags as
        // false. The floating-point stars value 4.0 is written as 4.
        QCOMPARE(
            model.toJson(),
            QByteArray(
                R"({"title":"GPT","id":"gpt-4o","svg":"<svg/>","stars":4,"take":3,"description":null,"image":false,"deprecated":false})"));
        // The first date must keep its microseconds and its Z. The second has no zone, so it is
        // written without one and gains ".000".
        const MessageResponseDto pair = MessageResponseMapper::toDto(
            {7, QStringLiteral("вопрос"), QStringLiteral("ответ"),
             ChatInfo{QStringLiteral("c"), QStringLiteral("n"),
                      DateTime::parseIso8601(u"2024-05-01T10:00:00.000001Z"),
                      DateTime::parseIso8601(u"2024-05-01T13:00:00")},
             std::nullopt});
        QCOMPARE(
            QString::fromUtf8(pair.toJson()),
            QStringLiteral(
                R"({"id":7,"question":"вопрос","response":"ответ","image_url":null,"chatInfo":{"id":"c","name":"n","createdAt":"2024-05-01T10:00:00.000001Z","updatedAt":"2024-05-01T13:00:00.000"}})"));
        // Reading the written form back must give an equal record, so the null description has to
        // compare equal to the missing one.
        QCOMPARE(GptModelDto::fromJson(json(model.toJson().constData())), model);
        // "a" and "b" show that the DTO writes its dates as plain text without parsing them.
        const ChatInfoDto chat{QStringLiteral("1"), QStringLiteral("n"), QStringLiteral("a"),
                               QStringLiteral("b")};
        QCOMPARE(chat.toJson(),
                 QByteArray(R"({"id":"1","name":"n","createdAt":"a","updatedAt":"b"})"));
    }

    // 22:00 UTC on 1 May is 01:00 on 2 May at UTC+3, so the calendar date shows that the
    // conversion took place, while the equal microsecond counts show that the instant did not
    // move.
    void chatMapperConvertsUtcToTheSameInstantInLocalTime() {
        const ChatInfoDto dto{QStringLiteral("1"), QStringLiteral("n"),
                              QStringLiteral("2024-05-01T22:00:00Z"),
                              QStringLiteral("2024-05-01T22:00:00.250Z")};
        const ChatInfo chat = ChatInfoMapper::fromDto(dto);
        QVERIFY(!chat.createdAt.isUtc());
        QCOMPARE(chat.createdAt.microsecondsSinceEpoch(),
                 DateTime::parseIso8601(dto.createdAt).microsecondsSinceEpoch());
        QCOMPARE(chat.createdAt.toQDateTime().date(), QDate(2024, 5, 2)); // UTC+3
        // Only updatedAt is replaced and createdAt stays valid, so this proves that the second
        // date is parsed too.
        QVERIFY_THROWS_EXCEPTION(FormatError,
                                 ChatInfoMapper::fromDto(copyWith(dto, [](ChatInfoDto& d) {
                                     d.updatedAt = QStringLiteral("01.05.2024");
                                 })));
    }

    void valuesCompareAndHashByContent() {
        const ImageModel a{QByteArray("\x89PNG", 4), QStringLiteral("a.png")};
        const ImageModel b{QByteArray("\x89PNG", 4), QStringLiteral("a.png")}; // another byte array
        // Makes sure the two pictures use separate buffers; with a shared one, the equality below
        // could pass without comparing any content.
        QVERIFY(a.image.constData() != b.image.constData());
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        // copyWith runs the function on a copy, so a keeps its old name, as checked below.
        const ImageModel renamed =
            copyWith(a, [](ImageModel& m) { m.fileName = QStringLiteral("b.png"); });
        QVERIFY(renamed != a);
        QCOMPARE(a.fileName, QStringLiteral("a.png"));
        // The picture bytes are the same in both, so the hashes can differ only if the file name
        // is part of the hash.
        QVERIFY(qHash(renamed) != qHash(a));

        const GptModel model = GptModelMapper::fromDto(GptModelDto::fromJson(json(kModel)));
        QCOMPARE(GptModelMapper::toDto(model), GptModelDto::fromJson(json(kModel)));
        // The overload for optional values passes an empty one through as empty.
        QVERIFY(!GptModelMapper::fromDto(std::optional<GptModelDto>()));

        // 36 characters are 32 hex digits and 4 hyphens, with no braces. After groups of 8 and 4
        // digits, each with its hyphen, index 14 is the first digit of the third group, which
        // holds the version.
        const QString id = Message::newId();
        QCOMPARE(id.size(), 36);
        QCOMPARE(id.at(14), QLatin1Char('4')); // version 4
        QVERIFY(id != Message::newId());
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
