// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kavex::server {

// Counts per key in fixed windows, for the throttles. Kept in this process's memory
// here; an implementation over a shared table makes the counts hold across instances.
class CounterStore {
public:
    struct Count {
        int value = 0;
        qint64 resetsAtMs = 0; // milliseconds since the epoch; 0 when nothing is counted
    };

    virtual ~CounterStore() = default;
    // Adds amount to the key's count in its current window, opening a window of windowMs
    // when none is open, and returns the count.
    virtual Count add(const QString& key, qint64 windowMs, int amount = 1) = 0;
    // The key's count in its open window, without changing it.
    [[nodiscard]] virtual Count peek(const QString& key) = 0;
    // Opens a new window of windowMs for the key with the count amount.
    virtual void restart(const QString& key, qint64 windowMs, int amount = 1) = 0;
    virtual void reset(const QString& key) = 0;
};

} // namespace kavex::server
