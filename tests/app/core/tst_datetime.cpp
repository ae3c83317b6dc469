// SPDX-License-Identifier: MIT
#include "core/DateTime.h"
#include "core/Errors.h"
#include "support/TestTimeZone.h"

#include <QTest>

using namespace kavex;

namespace {
// A fixed zone east of UTC (POSIX form, no tz database needed) makes local times checkable.
const kavex::test::TestTimeZone zone("MSK-3");
} // namespace

// Checks DateTime as an instant in microseconds plus a flag that says whether it is UTC or local.
// Parsing, writing and conversion are tested with the process zone fixed at UTC+3, so the expected
// local texts do not depend on the machine.
class TestDateTime : public QObject {
    Q_OBJECT
private slots:
    void parsesIsoTextsAndWritesThemBack_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("utc");
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("written");
        // The test runs at UTC+3 (see zone above).
        QTest::newRow("utc with millis") << "2024-05-01T10:20:30.123Z" << true << 1714558830123000LL
                                         << "2024-05-01T10:20:30.123Z";
        QTest::newRow("utc with micros") << "2024-05-01T10:20:30.123456Z" << true
                                         << 1714558830123456LL << "2024-05-01T10:20:30.123456Z";
        // A text without a fraction still gets three digits when written, so the output can differ
        // from the input while naming the same instant.
        QTest::newRow("utc whole seconds")
            << "2024-05-01T10:20:30Z" << true << 1714558830000000LL << "2024-05-01T10:20:30.000Z";
        // 13:20:30 minus three hours is 10:20:30 UTC. The offset itself is not kept: the result is
        // a UTC value and is written with Z.
        QTest::newRow("offset becomes utc") << "2024-05-01T13:20:30+03:00" << true
                                            << 1714558830000000LL << "2024-05-01T10:20:30.000Z";
        // A negative offset is added back, 05:20:30 plus five hours, and the form without a colon
        // is accepted.
        QTest::newRow("negative offset") << "2024-05-01T05:20:30-0500" << true << 1714558830000000LL
                                         << "2024-05-01T10:20:30.000Z";
        // Read as UTC+3, this is the same instant as 10:20:30Z above, but it stays local and is
        // written without a zone mark.
        QTest::newRow("no zone is local")
            << "2024-05-01T13:20:30" << false << 1714558830000000LL << "2024-05-01T13:20:30.000";
        // The single digit is a fraction of a second, so .5 means 500000 microseconds, not 5
        // milliseconds.
        QTest::newRow("space separator")
            << "2024-05-01 13:20:30.5" << false << 1714558830500000LL << "2024-05-01T13:20:30.500";
        // Local midnight at UTC+3 is 21:00 UTC on the day before, hence a value 10800 seconds
        // below midnight UTC of 1 May.
        QTest::newRow("date only")
            << "2024-05-01" << false << 1714510800000000LL << "2024-05-01T00:00:00.000";
        // The digits past the sixth are cut off; rounding would give 123457.
        QTest::newRow("nanoseconds dropped") << "2024-05-01T10:20:30.123456789Z" << true
                                             << 1714558830123456LL << "2024-05-01T10:20:30.123456Z";
        // One microsecond before the epoch must be -1: second -1 plus 999999 microseconds.
        // Applying the sign to the fraction as well would give a wrong instant.
        QTest::newRow("before the epoch")
            << "1969-12-31T23:59:59.999999Z" << true << -1LL << "1969-12-31T23:59:59.999999Z";
    }
    void parsesIsoTextsAndWritesThemBack() {
        QFETCH(QString, text);
        QFETCH(bool, utc);
        QFETCH(qint64, micros);
        QFETCH(QString, written);
        const DateTime parsed = DateTime::parseIso8601(text);
        QCOMPARE(parsed.isUtc(), utc);
        QCOMPARE(parsed.microsecondsSinceEpoch(), micros);
        QCOMPARE(parsed.toIso8601(), written);
        // Reading the written text again must give an equal value, and since equality includes the
        // zone, the UTC or local flag has to survive too.
        QCOMPARE(DateTime::parseIso8601(written), parsed);
    }

    void rejectsTextsThatAreNotIsoDates_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "yesterday";
        QTest::newRow("us order") << "05/01/2024";
        // This row and the next four have the right general shape, so the ranges of the fields and
        // the end of the text must be checked as well as the pattern.
        QTest::newRow("month 13") << "2024-13-01T00:00:00Z";
        QTest::newRow("february 30") << "2023-02-30T00:00:00Z";
        QTest::newRow("hour 25") << "2024-05-01T25:00:00Z";
        QTest::newRow("minute 60") << "2024-05-01T10:60:00Z";
        QTest::newRow("trailing junk") << "2024-05-01T10:00:00Zjunk";
        // A digits-only text far too long for any number type must end in FormatError like the
        // others.
        QTest::newRow("huge") << QString(1000, QLatin1Char('9'));
        QTest::newRow("far future") << "+275761-01-01T00:00:00Z";
    }
    void rejectsTextsThatAreNotIsoDates() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(FormatError, DateTime::parseIso8601(text));
    }

    void localConversionKeepsTheInstant() {
        // 21:30 UTC is 00:30 on the next day at UTC+3, so the conversion has to change the date as
        // well as the hour.
        const DateTime utc = DateTime::parseIso8601(u"2024-05-01T21:30:00Z");
        const DateTime local = utc.toLocal();
        QCOMPARE(local.microsecondsSinceEpoch(), utc.microsecondsSinceEpoch());
        QVERIFY(!local.isUtc());
        QVERIFY(local != utc); // equality includes the zone, ordering only the instant
        // Because ordering ignores the zone, both comparisons hold for values that are not equal;
        // code must not take them together as a test for equality.
        QVERIFY(local <= utc && local >= utc);
        QCOMPARE(local.toIso8601(), QStringLiteral("2024-05-02T00:30:00.000"));
        QCOMPARE(local.toQDateTime().date(), QDate(2024, 5, 2));
    }
};

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_datetime.moc"
