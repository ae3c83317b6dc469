// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QDebug>

#include <exception>

namespace kavex {

// Lets a controller's action run on without anyone awaiting it. A failure is the
// controller's to show; here it only must not escape into the event loop.
inline void runDetached(QCoro::Task<> task) {
    [](QCoro::Task<> running) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (const std::exception& error) {
            qWarning().noquote() << "A screen action failed:" << error.what();
        }
    }(std::move(task));
}

} // namespace kavex
