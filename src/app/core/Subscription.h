// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <utility>

namespace kavex {

// A live listener registration. Destroying it (or calling cancel()) stops delivery, so a
// listener can never outlive its owner by accident.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel)
        : _cancel(std::move(cancel)) {}
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept
        : _cancel(std::exchange(other._cancel, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            _cancel = std::exchange(other._cancel, nullptr);
        }
        return *this;
    }
    ~Subscription() { cancel(); }

    void cancel() {
        if (auto cancel = std::exchange(_cancel, nullptr)) {
            cancel();
        }
    }
    [[nodiscard]] bool isActive() const { return static_cast<bool>(_cancel); }

private:
    std::function<void()> _cancel;
};

} // namespace kavex
