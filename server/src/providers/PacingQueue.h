// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <unordered_map>

namespace kavex::server {

// Paces many jobs from one timer: each job is stepped every intervalMs, and the queue
// keeps them ordered by when each is due, so that thousands of streamed answers cost one
// timer between them instead of one each (the event loop's timer list is linear in the
// number of timers). Jobs due at the same time are stepped in the order they were queued,
// and one pass steps each job at most once, so a late pass is shared fairly. Used on the
// thread that owns it.
class PacingQueue : public QObject {
public:
    using Ticket = quint64;
    // Returns false when the job is done; it then leaves the queue.
    using Step = std::function<bool()>;
    // Microseconds on a steady clock; tests pass their own.
    using Clock = std::function<qint64()>;

    explicit PacingQueue(QObject* parent = nullptr);
    explicit PacingQueue(Clock clock, QObject* parent = nullptr);
    ~PacingQueue() override;

    // The first step comes intervalMs from now; 0 steps once per turn of the event loop.
    Ticket add(int intervalMs, Step step);
    // Takes the job out for good; unknown or finished tickets are ignored. Safe from inside
    // a step, for its own ticket or another's.
    void remove(Ticket ticket);
    [[nodiscard]] bool contains(Ticket ticket) const { return _where.contains(ticket); }
    [[nodiscard]] qsizetype size() const { return qsizetype(_where.size()); }
    // A pass also steps the jobs due within slackMs, so that jobs due close together share
    // one wake-up (each wake-up of a thread with thousands of sockets costs a walk over
    // all of them); such a job runs at most slackMs early and keeps its pace. 0 by default.
    void setSlackMs(int slackMs) { _slackUs = qint64(std::max(slackMs, 0)) * 1000; }

    // Steps every job due by now that was queued before the pass began, then sets the
    // timer for the next one. The timer calls it; tests with their own clock call it.
    void runDue();

private:
    struct Key {
        qint64 dueUs;
        quint64 order;
        bool operator<(const Key& other) const {
            return dueUs != other.dueUs ? dueUs < other.dueUs : order < other.order;
        }
    };
    struct Job {
        Ticket ticket;
        qint64 intervalUs;
        Step step;
    };

    void _insert(qint64 dueUs, Job job);
    void _arm();

    Clock _clock;
    QTimer _timer;
    std::map<Key, Job> _queue;
    std::unordered_map<Ticket, Key> _where;
    qint64 _slackUs = 0;
    Ticket _lastTicket = 0;
    quint64 _lastOrder = 0;
    Ticket _stepping = 0;
    bool _steppingRemoved = false;
};

} // namespace kavex::server
