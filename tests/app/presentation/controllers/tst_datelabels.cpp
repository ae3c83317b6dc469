// SPDX-License-Identifier: MIT
#include "application/extensions/ChatCategoryComparator.h"
#include "application/extensions/ChatDateSections.h"
#include "application/extensions/DateLabels.h"
#include "support/TestTimeZone.h"

#include <QTest>

using namespace kavex;

// Checks how a chat's last moment becomes a date group, a heading and a place in the sorted
// history list. Fixed local times go through at() into the application's DateTime, then into
// ChatCategoryComparator, getDateLabel() or groupChatsByDate() together with an explicit "now", so
// the results don't depend on the day the tests run. Calendar days are counted in local time,
// which is why the zone object is set up before the test class. The group enum is declared as a
// metatype because it serves as a column in the data table.
Q_DECLARE_METATYPE(kavex::DateGroup)

#ifndef KAVEX_TEST_ZONE
#define KAVEX_TEST_ZONE "MSK-3" // POSIX form: no tz database needed
#endif

namespace {

// POSIX offsets count westward, so "MSK-3" means three hours ahead of UTC. As a namespace-scope
// object it is constructed before main() starts and lives until the process ends, so it spans each
// test function.
const kavex::test::TestTimeZone zone(KAVEX_TEST_ZONE);

// Local time, noon unless given, which keeps rows that only care about the date away from the day
// boundary.
QDateTime local(int y, int m, int d, int hh = 12, int mm = 0) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm));
}

DateTime at(const QDateTime& moment) {
    return DateTime::fromQDateTime(moment);
}

// The id doubles as the second text and one moment fills both dates, so an expectation can't hinge
// on which of the two is read.
ChatInfo chat(const QString& id, const QDateTime& updated) {
    return {id, id, at(updated), at(updated)};
}

} // namespace

class TestDateLabels : public QObject {
    Q_OBJECT
private slots:
    void groupAndHeadingFollowTheCalendarDay_data() {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<DateGroup>("group");
        QTest::addColumn<QString>("label");
        // One minute past midnight: a difference counted in elapsed hours would put 23:59 of the
        // day before into today, while counting calendar days gives yesterday.
        const QDateTime now = local(2024, 3, 15, 0, 1);
        QTest::newRow("earlier today")
            << local(2024, 3, 15, 0, 0) << now << DateGroup::today << "Сегодня";
        QTest::newRow("23:59 yesterday seen at 00:01")
            << local(2024, 3, 14, 23, 59) << now << DateGroup::yesterday << "Вчера";
        QTest::newRow("two days ago")
            << local(2024, 3, 13) << now << DateGroup::days7 << "Последние 7 дней";
        QTest::newRow("six days ago")
            << local(2024, 3, 9) << now << DateGroup::days7 << "Последние 7 дней";
        // March 8 to March 15 is seven days, one too many for the 7-day group: it holds
        // differences of two to six days, since today and yesterday have groups of their own.
        QTest::newRow("seven days ago")
            << local(2024, 3, 8) << now << DateGroup::days30 << "Последние 30 дней";
        QTest::newRow("29 days ago")
            << local(2024, 2, 15) << now << DateGroup::days30 << "Последние 30 дней";
        // 2024 is a leap year, so February 14 is 15 + 15 = 30 days back and is the first day to
        // get its own date heading, while February 15, at 29 days, still falls under the 30-day
        // one.
        QTest::newRow("30 days ago")
            << local(2024, 2, 14) << now << DateGroup::arbitrary << "14 февраля";
        QTest::newRow("this date a year ago")
            << local(2023, 3, 15) << now << DateGroup::arbitrary << "15 марта, 2023";
        // A future moment belongs to none of the named groups and is headed by its plain date.
        QTest::newRow("tomorrow (clock skew)")
            << local(2024, 3, 16) << now << DateGroup::arbitrary << "16 марта";
        QTest::newRow("first of January")
            << local(2024, 1, 1) << now << DateGroup::arbitrary << "1 января";
        // Only 58 days back, yet the year is shown: what counts is that the year differs from that
        // of "now", not how much time has passed.
        QTest::newRow("December of last year")
            << local(2023, 12, 5) << local(2024, 2, 1) << DateGroup::arbitrary << "5 декабря, 2023";
    }
    void groupAndHeadingFollowTheCalendarDay() {
        QFETCH(QDateTime, moment);
        QFETCH(QDateTime, now);
        QFETCH(DateGroup, group);
        QFETCH(QString, label);
        QCOMPARE(ChatCategoryComparator(at(moment)).toGroup(now), group);
        QCOMPARE(getDateLabel(at(moment), now), label);
    }

    // In the default zone the moment is 20:59 UTC on March 14 and "now" is 21:01 UTC on the same
    // date, so comparing UTC dates would say today. Likewise local midnight of March 14 is still
    // March 13 in UTC, and isSameDay() would fail without the conversion.
    void aUtcMomentCountsInLocalTime() {
        const QDateTime localMoment = local(2024, 3, 14, 23, 59);
        const DateTime utc = at(localMoment).toUtc();
        QCOMPARE(getDateLabel(utc, local(2024, 3, 15, 0, 1)), QStringLiteral("Вчера"));
        QVERIFY(isSameDay(utc, at(local(2024, 3, 14, 0, 0))));
    }

    // The empty entry at index 0 lets a month number from 1 to 12 index the list directly, so 5
    // gives May.
    void monthNamesAreGenitiveWithAnEmptyFirstEntry() {
        QCOMPARE(russianMonths().size(), 13);
        QVERIFY(russianMonths().at(0).isEmpty());
        QCOMPARE(russianMonths().at(5), QStringLiteral("мая"));
        QCOMPARE(russianMonths().at(12), QStringLiteral("декабря"));
    }

    void namedGroupsShareOneHeadingAndOlderChatsOnePerDay() {
        const QDateTime now = local(2024, 3, 15, 18);
        const ChatCategoryComparator threeDays(at(local(2024, 3, 12)));
        const ChatCategoryComparator fiveDays(at(local(2024, 3, 10)));
        QVERIFY(threeDays.sameHeading(fiveDays, now));
        const ChatCategoryComparator old(at(local(2024, 1, 3, 9)));
        QVERIFY(old.sameHeading(ChatCategoryComparator(at(local(2024, 1, 3, 20))), now));
        // Same day and month but another year must not merge, or chats a year apart would share
        // one heading.
        QVERIFY(!old.sameHeading(ChatCategoryComparator(at(local(2023, 1, 3, 9))), now));
        QVERIFY(!threeDays.sameHeading(old, now));
    }

    void theListIsSortedNewestFirstUnderItsHeadings() {
        const QDateTime now = local(2024, 3, 15, 18);
        // Deliberately out of order, so the expected layout can only come from sorting. old-b
        // (20:00) must precede old-a (09:00) under their shared date, and the 7-day group has no
        // chats and therefore no heading.
        const QList<ChatInfo> chats{
            chat(u"old-a"_qs, local(2024, 1, 3, 9)),   chat(u"today"_qs, local(2024, 3, 15, 10)),
            chat(u"future"_qs, local(2024, 3, 17)),    chat(u"d29"_qs, local(2024, 2, 15)),
            chat(u"old-b"_qs, local(2024, 1, 3, 20)),  chat(u"d30"_qs, local(2024, 2, 14)),
            chat(u"yesterday"_qs, local(2024, 3, 14)), chat(u"last-year"_qs, local(2023, 1, 3, 9)),
        };
        QStringList layout;
        for (const ChatDateSection& section : groupChatsByDate(chats, now)) {
            QStringList ids;
            for (const ChatInfo& c : section.chats) {
                ids.append(c.id);
            }
            layout.append(section.label + u": "_qs + ids.join(u", "_qs));
        }
        QCOMPARE(layout, (QStringList{
                             u"17 марта: future"_qs,
                             u"Сегодня: today"_qs,
                             u"Вчера: yesterday"_qs,
                             u"Последние 30 дней: d29"_qs,
                             u"14 февраля: d30"_qs,
                             u"3 января: old-b, old-a"_qs,
                             u"3 января, 2023: last-year"_qs,
                         }));
    }
};

QTEST_GUILESS_MAIN(TestDateLabels)
#include "tst_datelabels.moc"
