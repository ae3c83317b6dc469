// SPDX-License-Identifier: MIT
#include "ServerThreads.h"

#include <QMetaObject>

#ifdef Q_OS_LINUX
#include "EpollEventDispatcher.h"
#endif

#include <limits>

namespace sio {

// Runs a fixed set of event-loop threads and spreads connections over them by count. Each lane
// pairs a thread with a parentless home object living on it, through which runOnEach() and stop()
// post work to that thread. take() and release() must be paired, since the load they share is the
// only thing that steers the choice.
ServerThreads::ServerThreads(int count) {
    for (int i = 0; i < count; ++i) {
        auto lane = std::make_unique<Lane>();
        lane->thread = std::make_unique<QThread>();
        lane->thread->setObjectName(QStringLiteral("sio-%1").arg(i));
#ifdef Q_OS_LINUX
        // Each thread watches hundreds of sockets and wakes every few milliseconds.
        auto dispatcher = std::make_unique<EpollEventDispatcher>();
        // A dispatcher can only be set before start(), and the thread then owns it. An invalid one
        // is dropped here, so Qt creates its default.
        if (dispatcher->isValid()) {
            lane->thread->setEventDispatcher(dispatcher.release());
        }
#endif
        lane->home = new QObject;
        lane->home->moveToThread(lane->thread.get());
        lane->thread->start();
        _lanes.push_back(std::move(lane));
    }
}

ServerThreads::~ServerThreads() {
    stop();
}

int ServerThreads::take() {
    int best = 0;
    int lowest = std::numeric_limits<int>::max();
    // Strict comparison lets the lowest index win ties: loads 2, 1, 1 give index 1.
    for (int i = 0; i < size(); ++i) {
        const int load = _lanes[size_t(i)]->load.load(std::memory_order_relaxed);
        if (load < lowest) {
            lowest = load;
            best = i;
        }
    }
    _lanes[size_t(best)]->load.fetch_add(1, std::memory_order_relaxed);
    return best;
}

void ServerThreads::release(int index) {
    _lanes.at(size_t(index))->load.fetch_sub(1, std::memory_order_relaxed);
}

void ServerThreads::runOnEach(const std::function<void(int)>& job) {
    for (int i = 0; i < size(); ++i) {
        QObject* home = _lanes[size_t(i)]->home;
        if (home != nullptr) {
            // Threads run the job one after another. The blocking call keeps the captured
            // reference to job valid, and would deadlock if made from the target thread itself.
            QMetaObject::invokeMethod(
                home, [&job, i] { job(i); }, Qt::BlockingQueuedConnection);
        }
    }
}

void ServerThreads::stop() {
    for (auto& lane : _lanes) {
        if (lane->home == nullptr) {
            continue;
        }
        // Clearing home first makes a second stop(), such as the destructor's, skip this lane. The
        // delete has to come before quit(), because it needs a running event loop.
        QObject* home = std::exchange(lane->home, nullptr);
        QMetaObject::invokeMethod(
            home, [home] { delete home; }, Qt::BlockingQueuedConnection);
        // Objects deleted later on the thread go when its loop ends.
        lane->thread->quit();
        // A QThread must have finished before it is destroyed.
        lane->thread->wait();
    }
}

} // namespace sio
