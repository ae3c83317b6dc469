// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace sio {

// Threads that serve connections, one event loop each. Every thread has a home object:
// what lives under it lives on that thread and is deleted there when the threads stop.
class ServerThreads {
public:
    explicit ServerThreads(int count);
    ~ServerThreads();
    ServerThreads(const ServerThreads&) = delete;
    ServerThreads& operator=(const ServerThreads&) = delete;

    [[nodiscard]] int size() const { return int(_lanes.size()); }
    [[nodiscard]] QObject* home(int index) const { return _lanes.at(size_t(index))->home; }
    // The thread that serves the fewest connections; the new one is counted on it.
    [[nodiscard]] int take();
    // A connection of that thread has ended.
    void release(int index);
    // Runs job on every thread and returns once all have run it. Never from one of them.
    void runOnEach(const std::function<void(int index)>& job);
    // Deletes every home (and what lives under it) on its thread and stops the threads.
    void stop();

private:
    struct Lane {
        std::unique_ptr<QThread> thread;
        QObject* home = nullptr;
        std::atomic<int> load{0};
    };
    std::vector<std::unique_ptr<Lane>> _lanes;
};

} // namespace sio
