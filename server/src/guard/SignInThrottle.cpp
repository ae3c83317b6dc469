// SPDX-License-Identifier: MIT
#include "guard/SignInThrottle.h"

#include "guard/LookupThrottle.h"

namespace kavex::server {

namespace {

// Slows sign-in tries by client address and by account, the longer of the two waits being the one
// that applies. begin() admits a try and holds it as underway, failed() or succeeded() records the
// outcome, and end() lets the hold go. Call failed() before end(), or the try is for a moment
// counted nowhere. A begin() that refuses holds nothing, so an end() after it would release
// somebody else's try. Failures and waits live in the counter store, tries underway only in this
// object.
constexpr qint64 kFailureMemoryMs = 24LL * 3600 * 1000;

QString addressKey(const QString& address) {
    return QStringLiteral("address:") + address;
}

QString accountKey(const QString& email) {
    // Lower case, so that other capitals in the same e-mail do not start a fresh count.
    return QStringLiteral("account:") + email.toLower();
}

} // namespace

SignInThrottle::SignInThrottle(CounterStore& counts, int freeFailures, int baseDelaySeconds,
                               int maxDelaySeconds)
    : _counts(counts)
    , _freeFailures(freeFailures)
    , _baseDelaySeconds(baseDelaySeconds)
    , _maxDelaySeconds(maxDelaySeconds) {}

int SignInThrottle::retryAfter(const QString& address, const QString& email) {
    int wait = 0;
    for (const QString& key : {addressKey(address), accountKey(email)}) {
        const CounterStore::Count blocked = _counts.peek(QStringLiteral("signin-wait:") + key);
        if (blocked.value > 0) {
            wait = qMax(wait, secondsUntil(blocked));
        }
    }
    return wait;
}

int SignInThrottle::begin(const QString& address, const QString& email) {
    if (const int wait = retryAfter(address, email); wait > 0) {
        return wait;
    }
    const QString keys[] = {addressKey(address), accountKey(email)};
    for (const QString& key : keys) {
        const int underway = _triesUnderway.value(key);
        const int failures = _counts.peek(QStringLiteral("signin-fail:") + key).value;
        // With 3 free failures, 1 failure and 2 tries underway turn the next one away. With
        // nothing underway the try passes whatever the failures, or a key past its free ones could
        // never try again.
        if (underway > 0 && failures + underway >= _freeFailures) {
            // The tries underway decide first; a second is soon enough to ask again.
            return 1;
        }
    }
    // Both keys have passed by now, so a refusal never leaves a hold on one of them.
    for (const QString& key : keys) {
        ++_triesUnderway[key];
    }
    return 0;
}

void SignInThrottle::end(const QString& address, const QString& email) {
    for (const QString& key : {addressKey(address), accountKey(email)}) {
        auto it = _triesUnderway.find(key);
        if (it != _triesUnderway.end() && --it.value() <= 0) {
            _triesUnderway.erase(it);
        }
    }
}

void SignInThrottle::failed(const QString& address, const QString& email) {
    _fail(addressKey(address));
    _fail(accountKey(email));
}

void SignInThrottle::succeeded(const QString& email) {
    _counts.reset(QStringLiteral("signin-fail:") + accountKey(email));
    _counts.reset(QStringLiteral("signin-wait:") + accountKey(email));
}

void SignInThrottle::_fail(const QString& key) {
    const int failures = _counts.add(QStringLiteral("signin-fail:") + key, kFailureMemoryMs).value;
    if (failures < _freeFailures) {
        return;
    }
    const int doublings = qMin(failures - _freeFailures, 30);
    // With 3 free failures and a base of 2, failures 3, 4 and 5 wait 2, 4 and 8 seconds, up to the
    // maximum. The 64-bit shift by at most 30 cannot overflow.
    const qint64 delay = qMin<qint64>(qint64(_baseDelaySeconds) << doublings, _maxDelaySeconds);
    _counts.restart(QStringLiteral("signin-wait:") + key, delay * 1000);
}

} // namespace kavex::server
