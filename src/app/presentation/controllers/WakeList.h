// SPDX-License-Identifier: MIT
#pragma once

#include "core/Delivery.h"

#include <coroutine>
#include <vector>

namespace kavex {

// Coroutines waiting for "something settled": each wakeAll() resumes every one of them
// from the event loop, in the order they began to wait. Waking once more when the list
// goes lets no waiter hang on a controller that is gone.
class WakeList {
public:
    WakeList() = default;
    WakeList(const WakeList&) = delete;
    WakeList& operator=(const WakeList&) = delete;
    ~WakeList() { wakeAll(); }

    struct Awaiter {
        WakeList* list;
        [[nodiscard]] bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { list->_waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };
    [[nodiscard]] Awaiter wait() { return Awaiter{this}; }

    void wakeAll() {
        for (std::coroutine_handle<> waiter : std::exchange(_waiters, {})) {
            deliverLater([waiter] { waiter.resume(); });
        }
    }

private:
    std::vector<std::coroutine_handle<>> _waiters;
};

} // namespace kavex
