// SPDX-License-Identifier: MIT
#pragma once

#include "guard/CounterStore.h"

#include <QHash>

namespace kavex::server {

// Password guessing, per client address and per e-mail address (known or not, alike):
// a few failures are free, then every further one doubles the wait before the next try.
class SignInThrottle {
public:
    SignInThrottle(CounterStore& counts, int freeFailures, int baseDelaySeconds,
                   int maxDelaySeconds);

    // Seconds to wait before this address may try this e-mail, or 0.
    [[nodiscard]] int retryAfter(const QString& address, const QString& email);
    // As retryAfter, but a 0 also holds the try as a failure-to-be until end(): checking a
    // password takes long, and a burst sent at once would otherwise all pass the check
    // before the first of its failures is counted.
    [[nodiscard]] int begin(const QString& address, const QString& email);
    void end(const QString& address, const QString& email);
    void failed(const QString& address, const QString& email);
    // A right password ends the account's run of failures (not the address's: one's own
    // account must not buy more guesses at others).
    void succeeded(const QString& email);

private:
    void _fail(const QString& key);

    CounterStore& _counts;
    QHash<QString, int> _triesUnderway;
    int _freeFailures;
    int _baseDelaySeconds;
    int _maxDelaySeconds;
};

} // namespace kavex::server
