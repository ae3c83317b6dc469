// SPDX-License-Identifier: MIT
#include "core/DateTime.h"

#include "core/Errors.h"

#include <QRegularExpression>

namespace kavex {

namespace {

// The widest range the backend's dates can take: ±100,000,000 days around the epoch.
constexpr qint64 kMaxMillis = 8'640'000'000'000'000LL;

// Rounds towards minus infinity, where C++ division rounds towards zero: floorDiv(-1, 1000) is -1,
// not 0. Instants before the epoch depend on this.
qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

FormatError invalidDate(QStringView text) {
    return FormatError(QStringLiteral("Invalid date format: %1").arg(text.left(64)));
}

} // namespace

DateTime DateTime::parseIso8601(QStringView text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    // Checked before matching, so the pattern only ever runs on short input.
    if (text.size() > 64) {
        throw invalidDate(text);
    }
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) {
        throw invalidDate(text);
    }
    // An absent optional group counts as 0, which makes "2024-05-01" midnight.
    auto number = [&](int group) {
        return m.capturedView(group).isEmpty() ? 0 : m.capturedView(group).toInt();
    };
    const int year = m.capturedView(1).toInt();
    const QDate date(year, number(2), number(3));
    const int hour = number(4), minute = number(5), second = number(6);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59) {
        throw invalidDate(text);
    }
    // Digits past microseconds carry no meaning for us and are dropped.
    const QString fraction = m.captured(7).left(6).leftJustified(6, QLatin1Char('0'));
    // The fraction was padded or cut to six digits: ".5" becomes 500000, and ".1234567" becomes
    // 123456, that is 123 ms for QTime and 456 µs added back at the end.
    const int micros = fraction.toInt();

    const bool hasZone = !m.capturedView(8).isEmpty();
    const QTime time(hour, minute, second, micros / 1000);
    qint64 millis = 0;
    if (hasZone) {
        millis = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
        // Group 9 is the sign of a numeric offset; it is empty for "Z", which needs no shift.
        if (!m.capturedView(9).isEmpty()) {
            const int offsetMinutes = number(10) * 60 + number(11);
            if (number(10) > 23 || number(11) > 59) {
                throw invalidDate(text);
            }
            const int sign = m.capturedView(9) == u"-" ? -1 : 1;
            // Local time ahead of UTC means an earlier UTC instant: 10:00+03:00 subtracts 180
            // minutes and gives 07:00Z.
            millis -= sign * qint64(offsetMinutes) * 60'000;
        }
    } else {
        millis = QDateTime(date, time, Qt::LocalTime).toMSecsSinceEpoch();
    }
    // Tested after the offset is applied, since that can move a date across the limit. It also
    // keeps the next step in range: 8.64e15 ms times 1000 is 8.64e18, below the qint64 maximum of
    // about 9.22e18.
    if (millis > kMaxMillis || millis < -kMaxMillis) {
        throw invalidDate(text);
    }
    return {millis * 1000 + micros % 1000, hasZone};
}

DateTime DateTime::fromQDateTime(const QDateTime& value) {
    // Only Qt::UTC sets the flag; a value with another time spec keeps its instant but is marked
    // local.
    return {value.toMSecsSinceEpoch() * 1000, value.timeSpec() == Qt::UTC};
}

QDateTime DateTime::toQDateTime() const {
    const qint64 millis = floorDiv(_micros, 1000);
    return _utc ? QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC)
                : QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
}

QString DateTime::toIso8601() const {
    const QDateTime wall = toQDateTime();
    const QDate d = wall.date();
    const QTime t = wall.time();
    // Floor division keeps this within 0 to 999 before the epoch too: -1 µs gives millisecond -1
    // and remainder 999, printed as .999999.
    const int subMillis = int(_micros - floorDiv(_micros, 1000) * 1000);
    const int year = d.year();
    // Years outside 0 to 9999 get a sign and six digits, so 12024 becomes "+012024", a form the
    // parser also accepts.
    QString yearText = (year >= 0 && year <= 9999)
                           ? QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'))
                           : QStringLiteral("%1%2")
                                 .arg(year < 0 ? u'-' : u'+')
                                 .arg(std::abs(year), 6, 10, QLatin1Char('0'));
    QString result = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                         .arg(yearText)
                         .arg(d.month(), 2, 10, QLatin1Char('0'))
                         .arg(d.day(), 2, 10, QLatin1Char('0'))
                         .arg(t.hour(), 2, 10, QLatin1Char('0'))
                         .arg(t.minute(), 2, 10, QLatin1Char('0'))
                         .arg(t.second(), 2, 10, QLatin1Char('0'))
                         .arg(t.msec(), 3, 10, QLatin1Char('0'));
    if (subMillis != 0) {
        result += QStringLiteral("%1").arg(subMillis, 3, 10, QLatin1Char('0'));
    }
    if (_utc) {
        result += QLatin1Char('Z');
    }
    return result;
}

// Hashes both fields because equality compares both: the same instant as UTC and as local time are
// unequal values.
size_t qHash(const DateTime& value, size_t seed) {
    return qHashMulti(seed, value.microsecondsSinceEpoch(), value.isUtc());
}

} // namespace kavex
