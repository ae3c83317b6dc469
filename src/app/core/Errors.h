// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <stdexcept>

namespace kavex {

// Failures that cross layers. Controllers catch them at the level of a user action;
// what() carries a message fit for the debug log (never a user id or message text).
class KavexError : public std::runtime_error {
public:
    explicit KavexError(const QString& message);
    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }
};

// The backend answered outside 2xx, or the request never got an answer.
class ApiError : public KavexError {
public:
    enum class Cause { Status, Network, Timeout, Cancelled };
    ApiError(Cause cause, int httpStatus, const QString& message);

    [[nodiscard]] Cause cause() const { return _cause; }
    // 0 unless cause() is Status.
    [[nodiscard]] int httpStatus() const { return _httpStatus; }

private:
    Cause _cause;
    int _httpStatus;
};

// Text that is not in the expected format: JSON that does not parse, a date that is not
// ISO-8601, a number out of range.
class FormatError : public KavexError {
public:
    using KavexError::KavexError;
};

// A value of the wrong type, or a required key that is missing.
class TypeError : public KavexError {
public:
    using KavexError::KavexError;
};

// An operation used in a state that does not allow it (a closed controller, a stream
// listened to twice, a lookup of something never registered).
class StateError : public KavexError {
public:
    using KavexError::KavexError;
};

// The platform preference store rejected a write or a removal.
class StorageError : public KavexError {
public:
    using KavexError::KavexError;
};

// A deployment setting is missing, unreadable or of the wrong type; the message names
// the setting and its source.
class ConfigurationError : public KavexError {
public:
    using KavexError::KavexError;
};

} // namespace kavex
