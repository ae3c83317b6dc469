// SPDX-License-Identifier: MIT
#include "EpollEventDispatcher.h"

#include "Logging.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimerEvent>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <sys/eventfd.h>
#include <unistd.h>

namespace sio {

namespace {

// Runs a Qt event loop on one epoll set, an eventfd for wake-ups and a timer list ordered by due
// time. processEvents makes one pass: it sends posted events, waits until a descriptor is ready or
// the nearest timer is due, then serves socket notifiers and last the timers. _watches mirrors
// what the kernel watches per descriptor, while _timers and _timerOrder hold the same timers by id
// and by due time and must change together. wakeUp and interrupt work through atomics and the
// eventfd, and so reach a loop blocked in the kernel.
constexpr int kMaxReadyPerWait = 256;
constexpr qint64 kNsPerMs = 1000 * 1000;

qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The result indexes Watch::notifiers and both mask tables below, so all three must keep the order
// read, write, exception.
int slotOf(QSocketNotifier::Type type) {
    switch (type) {
    case QSocketNotifier::Read:
        return 0;
    case QSocketNotifier::Write:
        return 1;
    case QSocketNotifier::Exception:
        return 2;
    }
    return 0;
}

// What wakes each kind of notifier: a hang-up or an error is news for a reader and a writer
// alike (the kernel reports both unasked, so a writer alone on a dead connection must hear
// them or the loop would spin on them).
constexpr quint32 kWakesSlot[3] = {EPOLLIN | EPOLLHUP | EPOLLERR, EPOLLOUT | EPOLLHUP | EPOLLERR,
                                   EPOLLPRI};
constexpr quint32 kWatchesSlot[3] = {EPOLLIN, EPOLLOUT, EPOLLPRI};

} // namespace

EpollEventDispatcher::EpollEventDispatcher(QObject* parent)
    : QAbstractEventDispatcher(parent)
    , _epoll(epoll_create1(EPOLL_CLOEXEC))
    , _wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , _ready(kMaxReadyPerWait) {
    if (!isValid()) {
        qCWarning(lcSocketIo) << "epoll event loop unavailable:" << strerror(errno);
        return;
    }
    // The wake-up descriptor is in the epoll set but not in _watches; the loops over ready events
    // recognise it by its number.
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = _wake;
    epoll_ctl(_epoll, EPOLL_CTL_ADD, _wake, &event);
}

EpollEventDispatcher::~EpollEventDispatcher() {
    for (const int descriptor : {_epoll, _wake}) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
}

bool EpollEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags) {
    _interrupted.store(false, std::memory_order_relaxed);
    emit awake();
    // Whatever is posted from here on writes the wake-up descriptor again.
    if (_wakePending.exchange(false)) {
        _drainWake();
    }
    QCoreApplication::sendPostedEvents();

    const bool withTimers = !(flags & QEventLoop::X11ExcludeTimers);
    const bool withNotifiers = !(flags & QEventLoop::ExcludeSocketNotifiers);
    const bool mayWait =
        (flags & QEventLoop::WaitForMoreEvents) && !_interrupted.load(std::memory_order_relaxed);
    if (mayWait) {
        emit aboutToBlock();
    }
    // Checked again because a slot of awake or aboutToBlock, or a posted event, may have called
    // interrupt after the flag was cleared.
    if (_interrupted.load(std::memory_order_relaxed)) {
        return false;
    }
    // Zero only polls, a negative value waits without limit, and a positive one ends the wait when
    // the nearest timer is due.
    qint64 waitNs = 0;
    if (mayWait) {
        waitNs = withTimers ? _nextTimerNs(nowNs()) : -1;
    }
    int ready = 0;
    for (;;) {
        if (_hasPwait2) {
            timespec timeout{time_t(waitNs / (1000 * kNsPerMs)), long(waitNs % (1000 * kNsPerMs))};
            ready = epoll_pwait2(_epoll, _ready.data(), int(_ready.size()),
                                 waitNs < 0 ? nullptr : &timeout, nullptr);
            // A kernel without this call costs one failed attempt; the flag then keeps the loop on
            // epoll_wait with its millisecond timeout.
            if (ready < 0 && errno == ENOSYS) {
                _hasPwait2 = false;
                continue;
            }
        } else {
            // Rounded up: a timer never fires before its time.
            const int waitMs = waitNs < 0 ? -1 : int((waitNs + kNsPerMs - 1) / kNsPerMs);
            ready = epoll_wait(_epoll, _ready.data(), int(_ready.size()), waitMs);
        }
        // A signal only repeats the wait. Another error leaves ready negative: no notifier is
        // served, but the timers are still looked at.
        if (ready >= 0 || errno != EINTR) {
            break;
        }
    }
    int events = 0;
    if (ready > 0) {
        events += withNotifiers ? _activateNotifiers(ready) : 0;
        if (!withNotifiers) {
            // The wake-up still counts; the sockets are asked again on the next pass.
            for (int i = 0; i < ready; ++i) {
                if (_ready[size_t(i)].data.fd == _wake) {
                    _drainWake();
                }
            }
        }
    }
    if (withTimers) {
        events += _activateTimers();
    }
    return events > 0;
}

void EpollEventDispatcher::registerSocketNotifier(QSocketNotifier* notifier) {
    const int descriptor = int(notifier->socket());
    if (descriptor < 0) {
        return;
    }
    const auto found = _watches.find(descriptor);
    const bool wasWatched = found != _watches.end();
    Watch& watch = wasWatched ? found->second : _watches[descriptor];
    watch.notifiers[slotOf(notifier->type())] = notifier;
    _updateWatch(descriptor, watch, wasWatched);
}

void EpollEventDispatcher::unregisterSocketNotifier(QSocketNotifier* notifier) {
    const auto found = _watches.find(int(notifier->socket()));
    if (found == _watches.end()) {
        return;
    }
    QSocketNotifier*& slot = found->second.notifiers[slotOf(notifier->type())];
    // A notifier that was replaced in its slot must not remove its successor.
    if (slot == notifier) {
        slot = nullptr;
        _updateWatch(found->first, found->second, true);
    }
}

// Brings the kernel's mask in line with the filled slots. Adding a writer to a reader changes
// EPOLLIN to EPOLLIN | EPOLLOUT; removing both ends at 0, which drops the descriptor. The watch
// reference dangles after that erase, so callers must not use it afterwards.
void EpollEventDispatcher::_updateWatch(int descriptor, Watch& watch, bool wasWatched) {
    quint32 events = 0;
    for (int slot = 0; slot < 3; ++slot) {
        if (watch.notifiers[slot] != nullptr) {
            events |= kWatchesSlot[slot];
        }
    }
    if (events == 0) {
        // A descriptor closed already has left the set by itself.
        epoll_ctl(_epoll, EPOLL_CTL_DEL, descriptor, nullptr);
        _watches.erase(descriptor);
        return;
    }
    if (wasWatched && events == watch.events) {
        return;
    }
    epoll_event event{};
    event.events = events;
    event.data.fd = descriptor;
    // The map and the epoll set can disagree when a descriptor was closed and its number reused:
    // ENOENT turns the change into an add, EEXIST the add into a change.
    if (epoll_ctl(_epoll, wasWatched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, descriptor, &event) != 0 &&
        errno == (wasWatched ? ENOENT : EEXIST)) {
        epoll_ctl(_epoll, wasWatched ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, descriptor, &event);
    }
    watch.events = events;
}

int EpollEventDispatcher::_activateNotifiers(int ready) {
    // Gathered first: a notifier may come, go or be deleted while another is served.
    struct Due {
        int descriptor;
        int slot;
        QSocketNotifier* notifier;
    };
    std::vector<Due> due;
    due.reserve(size_t(ready));
    for (int i = 0; i < ready; ++i) {
        const epoll_event& event = _ready[size_t(i)];
        if (event.data.fd == _wake) {
            _drainWake();
            continue;
        }
        const auto found = _watches.find(event.data.fd);
        if (found == _watches.end()) {
            continue;
        }
        for (int slot = 0; slot < 3; ++slot) {
            QSocketNotifier* notifier = found->second.notifiers[slot];
            if (notifier != nullptr && (event.events & kWakesSlot[slot]) != 0) {
                due.push_back({event.data.fd, slot, notifier});
            }
        }
    }
    int activated = 0;
    for (const Due& entry : due) {
        const auto found = _watches.find(entry.descriptor);
        // Looked up afresh, and the pointer compared before use, so an entry whose notifier was
        // unregistered or replaced during an earlier event is skipped.
        if (found == _watches.end() || found->second.notifiers[entry.slot] != entry.notifier) {
            continue;
        }
        QEvent event(QEvent::SockAct);
        QCoreApplication::sendEvent(entry.notifier, &event);
        ++activated;
    }
    return activated;
}

void EpollEventDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType,
                                         QObject* object) {
    if (timerId <= 0 || object == nullptr || interval < 0) {
        return;
    }
    // An id registered again replaces its timer; without this, emplace would keep the old one and
    // _timerOrder would gain an entry that matches no timer.
    unregisterTimer(timerId);
    const qint64 dueNs = nowNs() + interval * kNsPerMs;
    _timers.emplace(timerId, Timer{object, interval, timerType, dueNs});
    _timerOrder.emplace(dueNs, timerId);
}

bool EpollEventDispatcher::unregisterTimer(int timerId) {
    const auto found = _timers.find(timerId);
    if (found == _timers.end()) {
        return false;
    }
    _timerOrder.erase({found->second.dueNs, timerId});
    _timers.erase(found);
    return true;
}

bool EpollEventDispatcher::unregisterTimers(QObject* object) {
    bool any = false;
    for (auto it = _timers.begin(); it != _timers.end();) {
        if (it->second.object == object) {
            _timerOrder.erase({it->second.dueNs, it->first});
            it = _timers.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    return any;
}

QList<QAbstractEventDispatcher::TimerInfo>
EpollEventDispatcher::registeredTimers(QObject* object) const {
    QList<TimerInfo> timers;
    for (const auto& [id, timer] : _timers) {
        if (timer.object == object) {
            timers.append(TimerInfo(id, int(timer.intervalMs), timer.type));
        }
    }
    return timers;
}

// Rounds up, so 1 ns left gives 1 ms and only a timer that is due gives 0. An unknown id gives -1.
int EpollEventDispatcher::remainingTime(int timerId) {
    const auto found = _timers.find(timerId);
    if (found == _timers.end()) {
        return -1;
    }
    const qint64 leftNs = std::max<qint64>(found->second.dueNs - nowNs(), 0);
    return int((leftNs + kNsPerMs - 1) / kNsPerMs);
}

int EpollEventDispatcher::_activateTimers() {
    if (_timerOrder.empty()) {
        return 0;
    }
    const qint64 now = nowNs();
    // Only the timers due when the pass began, each once: one that is started again from
    // its own event, or a zero timer, waits for the next pass.
    std::vector<int> due;
    // Ascending by due time, so the first timer in the future ends the search. Ids are copied
    // because the events below may change the set.
    for (const auto& [dueNs, id] : _timerOrder) {
        if (dueNs > now) {
            break;
        }
        due.push_back(id);
    }
    int activated = 0;
    for (const int id : due) {
        const auto found = _timers.find(id);
        // Skips a timer that an earlier event stopped or restarted for later, and one whose own
        // event is still running further up the stack, in a nested event loop.
        if (found == _timers.end() || found->second.firing || found->second.dueNs > now) {
            continue;
        }
        Timer& timer = found->second;
        // The pace holds unless the pass came so late that it would bunch the events up.
        qint64 next = timer.dueNs + timer.intervalMs * kNsPerMs;
        // With a 10 ms interval due at 100 ms, a pass at 103 ms gives 110, but one at 125 ms finds
        // 110 already past and gives 135.
        if (next <= now) {
            next = now + timer.intervalMs * kNsPerMs;
        }
        // Requeued before the event is sent, so that a handler may stop or restart the timer and
        // find both containers in agreement.
        _timerOrder.erase({timer.dueNs, id});
        timer.dueNs = next;
        _timerOrder.emplace(next, id);
        timer.firing = true;
        QObject* object = timer.object;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(object, &event);
        ++activated;
        // The event may have stopped the timer, or started it again under the same id.
        const auto after = _timers.find(id);
        if (after != _timers.end()) {
            after->second.firing = false;
        }
    }
    return activated;
}

qint64 EpollEventDispatcher::_nextTimerNs(qint64 now) const {
    if (_timerOrder.empty()) {
        return -1;
    }
    // An overdue timer gives 0, since processEvents takes a negative value as no limit.
    return std::max<qint64>(_timerOrder.begin()->first - now, 0);
}

void EpollEventDispatcher::wakeUp() {
    // Only the call that turns the flag on writes; further calls before the loop clears it cost no
    // system call.
    if (!_wakePending.exchange(true)) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(_wake, &one, sizeof(one));
    }
}

void EpollEventDispatcher::interrupt() {
    _interrupted.store(true, std::memory_order_relaxed);
    wakeUp();
}

void EpollEventDispatcher::_drainWake() {
    quint64 count = 0;
    // One read resets the counter to zero however many writes it holds. The descriptor is
    // non-blocking, so reading an empty one returns at once.
    [[maybe_unused]] const ssize_t got = ::read(_wake, &count, sizeof(count));
}

} // namespace sio
