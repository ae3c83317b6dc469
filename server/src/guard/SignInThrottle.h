// SPDX-License-Identifier: MIT
#pragma once

#include "guard/CounterStore.h"

namespace kavex::server {

// Password guessing, per client address and per e-mail address (known or not, alike):
// a few failures are free, then every further one doubles the wait before the next try.
class SignInThrottle {
public:
    SignInThrottle(CounterStore& counts, int freeFailures, int baseDelaySeconds,
                   int maxDelaySeconds);

    // Seconds to wait before this address may try this e-mail, or 0.
    [[nodiscard]] int retryAfter(const QString& address, const QString& email);
    void failed(const QString& address, const QString& email);
    // A right password ends the account's run of failures (not the address's: one's own
    // account must not buy more guesses at others).
    void succeeded(const QString& email);

private:
    void _fail(const QString& key);

    CounterStore& _counts;
    int _freeFailures;
    int _baseDelaySeconds;
    int _maxDelaySeconds;
};

} // namespace kavex::server
