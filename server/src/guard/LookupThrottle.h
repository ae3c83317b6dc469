// SPDX-License-Identifier: MIT
#pragma once

#include "guard/CounterStore.h"

namespace kavex::server {

// Ids are the only key to a user's chats, so guessing them must be slow: an address that
// asks for too many ids that do not exist waits out a cooling period.
class LookupThrottle {
public:
    LookupThrottle(CounterStore& counts, int budget, int windowSeconds, int coolingSeconds);

    // Seconds the address has to wait, or 0 when it may ask.
    [[nodiscard]] int retryAfter(const QString& address);
    // The address asked for an id that does not exist.
    void miss(const QString& address);

private:
    CounterStore& _counts;
    int _budget;
    qint64 _windowMs;
    qint64 _coolingMs;
};

// Whole seconds until the count's window closes, at least 1.
[[nodiscard]] int secondsUntil(const CounterStore::Count& count);

} // namespace kavex::server
