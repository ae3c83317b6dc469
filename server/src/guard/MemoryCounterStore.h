// SPDX-License-Identifier: MIT
#pragma once

#include "guard/CounterStore.h"

#include <QHash>
#include <QMutex>

#include <functional>

namespace kavex::server {

// Counters of this process. Closed windows are swept when the table grows, so that a
// flood of addresses cannot grow it without bound. Safe to use from several threads: the
// answer channel counts on its own threads, the HTTP side on the main one.
class MemoryCounterStore : public CounterStore {
public:
    using Clock = std::function<qint64()>;

    explicit MemoryCounterStore(int maxKeys = 200000, Clock clock = {});

    Count add(const QString& key, qint64 windowMs, int amount = 1) override;
    [[nodiscard]] Count peek(const QString& key) override;
    void restart(const QString& key, qint64 windowMs, int amount = 1) override;
    void reset(const QString& key) override;

private:
    void _restart(const QString& key, qint64 windowMs, int amount);
    void _makeRoom(qint64 now);

    QMutex _lock;
    QHash<QString, Count> _counts;
    int _maxKeys;
    Clock _clock;
};

} // namespace kavex::server
