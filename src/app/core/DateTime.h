// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

#include <compare>

namespace kavex {

// An instant with microsecond precision that remembers whether it is UTC or local time,
// the way dates travel in the backend's ISO-8601 texts. QDateTime keeps milliseconds
// only, which would drop the microseconds the backend may send.
class DateTime {
public:
    DateTime() = default;

    // Accepts "2024-05-01", "2024-05-01T10:20", "2024-05-01 10:20:30.123456",
    // "…Z" and "…+03:00": a text with a zone becomes UTC, one without is local time.
    // Throws FormatError for anything else (including impossible dates).
    static DateTime parseIso8601(QStringView text);
    static DateTime fromQDateTime(const QDateTime& value);

    [[nodiscard]] qint64 microsecondsSinceEpoch() const { return _micros; }
    [[nodiscard]] bool isUtc() const { return _utc; }
    [[nodiscard]] DateTime toLocal() const { return {_micros, false}; }
    [[nodiscard]] DateTime toUtc() const { return {_micros, true}; }
    [[nodiscard]] QDateTime toQDateTime() const;

    // Milliseconds always, microseconds when not zero; "Z" for UTC, no zone for local.
    [[nodiscard]] QString toIso8601() const;

    bool operator==(const DateTime&) const = default;
    // Orders by instant only.
    [[nodiscard]] std::strong_ordering operator<=>(const DateTime& other) const {
        return _micros <=> other._micros;
    }

private:
    DateTime(qint64 micros, bool utc)
        : _micros(micros)
        , _utc(utc) {}

    qint64 _micros = 0;
    bool _utc = true;
};

size_t qHash(const DateTime& value, size_t seed = 0);

} // namespace kavex
