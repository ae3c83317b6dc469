// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace kavex::test {

namespace detail {
template <class T>
QCoro::Task<> captureFailure(QCoro::Task<T> task, std::exception_ptr* failure) {
    try {
        co_await std::move(task);
    } catch (...) {
        *failure = std::current_exception();
    }
}
} // namespace detail

// Runs the task to completion on a local event loop and rethrows its failure here.
// QCoro::waitFor alone never returns when the awaited task fails.
template <class T>
void runTask(QCoro::Task<T> task) {
    std::exception_ptr failure;
    QCoro::waitFor(detail::captureFailure(std::move(task), &failure));
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// The same for a task with a result, which it returns.
template <class T>
T runTaskResult(QCoro::Task<T> task) {
    std::optional<T> result;
    runTask([](QCoro::Task<T> t, std::optional<T>* out) -> QCoro::Task<> {
        *out = co_await std::move(t);
    }(std::move(task), &result));
    return std::move(*result);
}

} // namespace kavex::test
