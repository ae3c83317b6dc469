// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace kavex {

// Lets an owner stop waiting for work it started. `co_await scope.guard(task)` gives the
// task's value, or nothing once cancel() has run. A QCoro task cannot be destroyed while it
// is suspended, so the work itself runs on to its end, its outcome dropped; but the frame
// that waited for it resumes inside cancel() and is released there, with everything it
// held, instead of whenever (if ever) the work ends. A cancelled wait must only unwind.
// Take the outcome into a variable before testing it: g++ 12 releases the awaiter's state
// too early when the co_await stands inside an if condition or a logical operator.
class CancelScope {
    struct Wait {
        std::coroutine_handle<> waiter;
        std::exception_ptr failure;
        bool done = false;
        bool cancelled = false;

        void resume() {
            if (auto handle = std::exchange(waiter, nullptr)) {
                handle.resume();
            }
        }
    };

public:
    // A task without a result gives `true` when it ran to its end.
    template <class T>
    using Result = std::optional<std::conditional_t<std::is_void_v<T>, bool, T>>;

private:
    template <class T>
    struct ValueWait : Wait {
        Result<T> value;
    };

public:
    template <class T>
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<ValueWait<T>> wait)
            : _wait(std::move(wait)) {}
        [[nodiscard]] bool await_ready() const noexcept { return _wait->done || _wait->cancelled; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { _wait->waiter = waiter; }
        Result<T> await_resume() {
            if (_wait->cancelled) {
                return std::nullopt;
            }
            if (_wait->failure) {
                std::rethrow_exception(_wait->failure);
            }
            return std::move(_wait->value);
        }

    private:
        std::shared_ptr<ValueWait<T>> _wait;
    };

    CancelScope() = default;
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;
    ~CancelScope() { cancel(); }

    template <class T>
    [[nodiscard]] Awaiter<T> guard(QCoro::Task<T> work) {
        auto wait = std::make_shared<ValueWait<T>>();
        wait->cancelled = _cancelled;
        std::erase_if(_waits, [](const std::weak_ptr<Wait>& w) { return w.expired(); });
        _waits.push_back(wait);
        (void)_follow<T>(std::move(work), wait);
        return Awaiter<T>(wait);
    }

    // Every wait, present and future, resumes with nothing.
    void cancel() {
        _cancelled = true;
        // Moved out first: a resumed frame may start another wait.
        const std::vector<std::weak_ptr<Wait>> waits = std::exchange(_waits, {});
        for (const std::weak_ptr<Wait>& weak : waits) {
            if (const std::shared_ptr<Wait> wait = weak.lock(); wait && !wait->cancelled) {
                wait->cancelled = true;
                wait->resume();
            }
        }
    }

private:
    // Holds the work to its end, so that a cancelled wait leaves nothing to resume later.
    template <class T>
    static QCoro::Task<> _follow(QCoro::Task<T> work, std::shared_ptr<ValueWait<T>> wait) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(work);
                wait->value = true;
            } else {
                wait->value.emplace(co_await std::move(work));
            }
        } catch (...) {
            wait->failure = std::current_exception();
        }
        wait->done = true;
        if (!wait->cancelled) {
            wait->resume();
        }
    }

    std::vector<std::weak_ptr<Wait>> _waits;
    bool _cancelled = false;
};

} // namespace kavex
