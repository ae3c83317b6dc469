// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractEventDispatcher>

#include <atomic>
#include <set>
#include <sys/epoll.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sio {

// An event loop for threads that hold thousands of sockets. The stock one hands the kernel
// every watched socket at every wake-up (a poll over all of them, then a walk over the
// answers), so a thread that wakes every few milliseconds to write a handful of streamed
// fragments pays for all its idle connections each time. Here the kernel keeps the watch
// list (epoll) and a wake-up costs only the sockets that are ready. Timers fire at their
// precise time whatever their type asks, since early or late is allowed and exact is both.
// Set on a thread before it starts (QThread::setEventDispatcher); Linux only.
class EpollEventDispatcher : public QAbstractEventDispatcher {
    Q_OBJECT

public:
    explicit EpollEventDispatcher(QObject* parent = nullptr);
    ~EpollEventDispatcher() override;

    // False when the kernel refused the epoll or wake-up descriptor.
    [[nodiscard]] bool isValid() const { return _epoll >= 0 && _wake >= 0; }

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    void registerSocketNotifier(QSocketNotifier* notifier) override;
    void unregisterSocketNotifier(QSocketNotifier* notifier) override;
    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType,
                       QObject* object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject* object) override;
    [[nodiscard]] QList<TimerInfo> registeredTimers(QObject* object) const override;
    int remainingTime(int timerId) override;
    void wakeUp() override;
    void interrupt() override;

private:
    // The notifiers of one descriptor, by QSocketNotifier::Type.
    struct Watch {
        QSocketNotifier* notifiers[3] = {nullptr, nullptr, nullptr};
        quint32 events = 0;
    };
    struct Timer {
        QObject* object;
        qint64 intervalMs;
        Qt::TimerType type;
        qint64 dueNs;
        bool firing = false;
    };

    void _updateWatch(int descriptor, Watch& watch, bool wasWatched);
    int _activateNotifiers(int ready);
    int _activateTimers();
    void _drainWake();
    // Nanoseconds until the next timer is due; -1 without timers.
    [[nodiscard]] qint64 _nextTimerNs(qint64 nowNs) const;

    int _epoll = -1;
    int _wake = -1;
    std::atomic<bool> _wakePending{false};
    std::atomic<bool> _interrupted{false};
    std::unordered_map<int, Watch> _watches;
    std::unordered_map<int, Timer> _timers;
    // Timer ids by when each is due.
    std::set<std::pair<qint64, int>> _timerOrder;
    std::vector<epoll_event> _ready;
    bool _hasPwait2 = true;
};

} // namespace sio
