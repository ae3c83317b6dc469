// SPDX-License-Identifier: MIT
#include "providers/PacingQueue.h"

#include <chrono>

namespace kavex::server {

namespace {

qint64 steadyMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

PacingQueue::PacingQueue(QObject* parent)
    : PacingQueue(&steadyMicroseconds, parent) {}

PacingQueue::PacingQueue(Clock clock, QObject* parent)
    : QObject(parent)
    , _clock(std::move(clock)) {
    _timer.setSingleShot(true);
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, &PacingQueue::runDue);
}

PacingQueue::~PacingQueue() = default;

PacingQueue::Ticket PacingQueue::add(int intervalMs, Step step) {
    const qint64 intervalUs = qint64(std::max(intervalMs, 0)) * 1000;
    const Ticket ticket = ++_lastTicket;
    _insert(_clock() + intervalUs, {ticket, intervalUs, std::move(step)});
    _arm();
    return ticket;
}

void PacingQueue::remove(Ticket ticket) {
    const auto where = _where.find(ticket);
    if (where == _where.end()) {
        return;
    }
    if (ticket == _stepping) {
        _steppingRemoved = true;
    } else {
        _queue.erase(where->second);
    }
    _where.erase(where);
    // The timer stays set when the queue empties: one idle wake-up costs less than a
    // timer change per removal.
}

void PacingQueue::runDue() {
    const qint64 now = _clock();
    // Jobs queued during this pass (a 0 interval, or added by a step) wait for the next.
    const quint64 lastOrder = _lastOrder;
    while (!_queue.empty()) {
        const auto first = _queue.begin();
        if (first->first.dueUs > now + _slackUs || first->first.order > lastOrder) {
            break;
        }
        const qint64 dueUs = first->first.dueUs;
        Job job = std::move(first->second);
        _queue.erase(first);
        _stepping = job.ticket;
        _steppingRemoved = false;
        const bool more = job.step();
        _stepping = 0;
        if (_steppingRemoved) {
            continue;
        }
        if (!more) {
            _where.erase(job.ticket);
            continue;
        }
        // Keep the pace from drifting, unless the pass came so late that it would bunch
        // the steps up: then the pace starts again from now.
        qint64 next = dueUs + job.intervalUs;
        if (next < now) {
            next = now + job.intervalUs;
        }
        _insert(next, std::move(job));
    }
    _arm();
}

void PacingQueue::_insert(qint64 dueUs, Job job) {
    const Key key{dueUs, ++_lastOrder};
    _where[job.ticket] = key;
    _queue.emplace(key, std::move(job));
}

void PacingQueue::_arm() {
    if (_queue.empty()) {
        return;
    }
    const qint64 waitUs = std::max<qint64>(_queue.begin()->first.dueUs - _clock(), 0);
    // Rounded up: Qt counts whole milliseconds, and a pass that comes early does nothing.
    const int waitMs = int((waitUs + 999) / 1000);
    if (!_timer.isActive() || _timer.remainingTime() > waitMs) {
        _timer.start(waitMs);
    }
}

} // namespace kavex::server
