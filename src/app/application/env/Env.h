// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <chrono>

namespace kavex {

// The environment settings of the running build; exactly one is registered.
class Env {
public:
    virtual ~Env() = default;
    // Backend origin without a trailing slash; REST paths are appended to it.
    [[nodiscard]] virtual QString baseUrl() const = 0;
    // The application's identifier in its store, 10 characters.
    [[nodiscard]] virtual QString appId() const = 0;
    // Activates analytics; empty when there is none.
    [[nodiscard]] virtual QString analyticsKey() const = 0;
    // How long a streaming answer may stay silent before it counts as lost.
    [[nodiscard]] virtual std::chrono::seconds answerIdleTimeout() const {
        return std::chrono::seconds(120);
    }
};

} // namespace kavex
