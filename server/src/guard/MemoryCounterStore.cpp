// SPDX-License-Identifier: MIT
#include "guard/MemoryCounterStore.h"

#include <QDateTime>

namespace kavex::server {

// Keeps counters in a hash, each with a value and the moment its window closes, read against a
// clock that can be injected. A closed window counts as absent at once, but its entry stays until
// it is overwritten, reset or swept. The public methods take the mutex and the underscore helpers
// expect it to be held: QMutex is not recursive, so a helper that locked again would hang.
MemoryCounterStore::MemoryCounterStore(int maxKeys, Clock clock)
    : _maxKeys(maxKeys)
    , _clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); })) {
}

CounterStore::Count MemoryCounterStore::add(const QString& key, qint64 windowMs, int amount) {
    const QMutexLocker lock(&_lock);
    const qint64 now = _clock();
    auto found = _counts.find(key);
    // A window opened at 1000 for 500 ms still counts at 1499 and starts anew at 1500.
    if (found == _counts.end() || found->resetsAtMs <= now) {
        _restart(key, windowMs, amount);
        return _counts.value(key);
    }
    // The closing time stays as it was, so repeated adds cannot prolong a window.
    found->value += amount;
    return *found;
}

CounterStore::Count MemoryCounterStore::peek(const QString& key) {
    const QMutexLocker lock(&_lock);
    const auto found = _counts.constFind(key);
    if (found == _counts.constEnd() || found->resetsAtMs <= _clock()) {
        return {};
    }
    return *found;
}

void MemoryCounterStore::restart(const QString& key, qint64 windowMs, int amount) {
    const QMutexLocker lock(&_lock);
    _restart(key, windowMs, amount);
}

void MemoryCounterStore::_restart(const QString& key, qint64 windowMs, int amount) {
    const qint64 now = _clock();
    // Overwriting a known key does not grow the table, so only a new key needs room.
    if (_counts.size() >= _maxKeys && !_counts.contains(key)) {
        _makeRoom(now);
    }
    _counts.insert(key, {amount, now + windowMs});
}

void MemoryCounterStore::reset(const QString& key) {
    const QMutexLocker lock(&_lock);
    _counts.remove(key);
}

void MemoryCounterStore::_makeRoom(qint64 now) {
    for (auto it = _counts.begin(); it != _counts.end();) {
        it = it->resetsAtMs <= now ? _counts.erase(it) : std::next(it);
    }
    // Still full of live counts: the oldest knowledge goes first, which only ever lets
    // some client try again sooner.
    if (_counts.size() >= _maxKeys) {
        _counts.erase(_counts.begin());
    }
}

} // namespace kavex::server
