// SPDX-License-Identifier: MIT
#pragma once

#include "core/DateTime.h"

#include <QDateTime>
#include <QStringList>

namespace kavex {

// Day arithmetic and the headings of the history list, in local time. Every rule takes
// "now" as an argument so that it can be checked at any moment; the overloads without it
// read the clock.

// Genitive month names, index 1 to 12; index 0 is empty.
[[nodiscard]] const QStringList& russianMonths();

// Whole calendar days from the moment's local day to today's: past days are positive,
// future days negative.
[[nodiscard]] int dayDifference(const DateTime& moment, const QDateTime& now);

// Year, month and day of month are equal in local time.
[[nodiscard]] bool isSameDay(const DateTime& a, const DateTime& b);

// "Сегодня", "Вчера", "Последние 7 дней", "Последние 30 дней", "5 марта" or
// "5 марта, 2023".
[[nodiscard]] QString getDateLabel(const DateTime& moment, const QDateTime& now);
[[nodiscard]] QString getDateLabel(const DateTime& moment);

} // namespace kavex
