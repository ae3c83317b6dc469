// SPDX-License-Identifier: MIT
#include "application/extensions/DateLabels.h"

namespace kavex {

namespace {

// Reduces moments to local calendar days and builds the history headings from the difference
// between them. Both sides are converted to local time before the date is taken, so a moment
// stored in UTC shortly before midnight may belong to the next local day.
QDate localDay(const DateTime& moment) {
    return moment.toQDateTime().toLocalTime().date();
}

} // namespace

const QStringList& russianMonths() {
    // The empty first entry lets QDate::month(), which counts from 1, serve directly as the index.
    static const QStringList months{
        QString(),
        QStringLiteral("января"),
        QStringLiteral("февраля"),
        QStringLiteral("марта"),
        QStringLiteral("апреля"),
        QStringLiteral("мая"),
        QStringLiteral("июня"),
        QStringLiteral("июля"),
        QStringLiteral("августа"),
        QStringLiteral("сентября"),
        QStringLiteral("октября"),
        QStringLiteral("ноября"),
        QStringLiteral("декабря"),
    };
    return months;
}

int dayDifference(const DateTime& moment, const QDateTime& now) {
    // Calendar days rather than elapsed hours over 24: a day that lost or gained an hour
    // to daylight saving time still counts as one day.
    return static_cast<int>(localDay(moment).daysTo(now.toLocalTime().date()));
}

bool isSameDay(const DateTime& a, const DateTime& b) {
    return localDay(a) == localDay(b);
}

// Picks a named range first and falls back to a date. With now at 10 March 2024, 5 March is 5 days
// back and gives "Последние 7 дней"; 30 January is 40 days back and gives "30 января", while the
// same day in 2023 gives "30 января, 2023". Tomorrow has difference -1 and gives "11 марта".
QString getDateLabel(const DateTime& moment, const QDateTime& now) {
    const int days = dayDifference(moment, now);
    if (days == 0) {
        return QStringLiteral("Сегодня");
    }
    if (days == 1) {
        return QStringLiteral("Вчера");
    }
    if (days >= 2 && days <= 6) {
        return QStringLiteral("Последние 7 дней");
    }
    if (days >= 7 && days <= 29) {
        return QStringLiteral("Последние 30 дней");
    }
    const QDate day = localDay(moment);
    const QString dayAndMonth =
        QString::number(day.day()) + QLatin1Char(' ') + russianMonths().at(day.month());
    // The year is compared in local time as well, matching the day taken from the moment.
    if (day.year() == now.toLocalTime().date().year()) {
        return dayAndMonth;
    }
    return dayAndMonth + QStringLiteral(", ") + QString::number(day.year());
}

QString getDateLabel(const DateTime& moment) {
    return getDateLabel(moment, QDateTime::currentDateTime());
}

} // namespace kavex
