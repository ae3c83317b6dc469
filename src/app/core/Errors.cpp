// SPDX-License-Identifier: MIT
#include "core/Errors.h"

namespace kavex {

// Stores the message as UTF-8, the encoding message() reads back, and lets ApiError add its cause
// and status as given.
KavexError::KavexError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

ApiError::ApiError(Cause cause, int httpStatus, const QString& message)
    : KavexError(message)
    , _cause(cause)
    , _httpStatus(httpStatus) {}

} // namespace kavex
