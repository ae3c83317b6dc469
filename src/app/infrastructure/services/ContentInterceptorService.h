// SPDX-License-Identifier: MIT
#pragma once

#include "core/ReplaySubject.h"
#include "infrastructure/api/HttpResponse.h"

namespace kavex {

// Follows the backend's "x-not-allowed" header. Informational only: nothing is blocked.
class ContentInterceptorService {
public:
    ContentInterceptorService();

    // Runs for every successful response; a header value other than "true" or "false"
    // raises FormatError, which fails the request.
    void onResponse(const HttpResponse& response);

    [[nodiscard]] bool contentNotAllowed() const { return *_contentNotAllowed.value(); }
    [[nodiscard]] Stream<bool> contentNotAllowedStream() const {
        return _contentNotAllowed.stream();
    }

private:
    ReplaySubject<bool> _contentNotAllowed;
};

} // namespace kavex
