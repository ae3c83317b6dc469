// SPDX-License-Identifier: MIT
#include "infrastructure/services/ContentInterceptorService.h"

#include "core/Errors.h"

namespace kavex {

// Follows the x-not-allowed response header and publishes changes of its flag, which starts as
// false and stays as it was when a response lacks the header.
ContentInterceptorService::ContentInterceptorService()
    : _contentNotAllowed(false) {}

void ContentInterceptorService::onResponse(const HttpResponse& response) {
    const std::optional<QByteArray> value = response.header("x-not-allowed");
    if (!value) {
        return;
    }
    bool notAllowed = false;
    if (*value == "true") {
        notAllowed = true;
    } else if (*value != "false") {
        // The comparison is exact, so "True" ends here too; at most 32 bytes of the value enter
        // the message.
        throw FormatError(QStringLiteral("Invalid x-not-allowed header: %1")
                              .arg(QString::fromLatin1(value->left(32))));
    }
    // A repeated value is not published again.
    if (notAllowed != contentNotAllowed()) {
        _contentNotAllowed.add(notAllowed);
    }
}

} // namespace kavex
