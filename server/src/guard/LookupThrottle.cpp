// SPDX-License-Identifier: MIT
#include "guard/LookupThrottle.h"

#include <QDateTime>

namespace kavex::server {

// Counts an address's misses under one key and, once they reach the budget, opens a second key
// whose window is the wait; retryAfter() only peeks at that second key.
int secondsUntil(const CounterStore::Count& count) {
    const qint64 left = count.resetsAtMs - QDateTime::currentMSecsSinceEpoch();
    // Rounds up: 1 ms left gives 1 second and 1001 ms give 2, while a window that has closed since
    // the peek still gives 1.
    return int(qMax<qint64>(1, (left + 999) / 1000));
}

LookupThrottle::LookupThrottle(CounterStore& counts, int budget, int windowSeconds,
                               int coolingSeconds)
    : _counts(counts)
    , _budget(budget)
    , _windowMs(qint64(windowSeconds) * 1000)
    , _coolingMs(qint64(coolingSeconds) * 1000) {}

int LookupThrottle::retryAfter(const QString& address) {
    const CounterStore::Count blocked = _counts.peek(QStringLiteral("lookup-wait:") + address);
    return blocked.value > 0 ? secondsUntil(blocked) : 0;
}

void LookupThrottle::miss(const QString& address) {
    const QString key = QStringLiteral("lookup-miss:") + address;
    // With a budget of 3 the third miss starts the wait, and clearing the count lets the next run
    // begin from zero.
    if (_counts.add(key, _windowMs).value >= _budget) {
        _counts.restart(QStringLiteral("lookup-wait:") + address, _coolingMs);
        _counts.reset(key);
    }
}

} // namespace kavex::server
