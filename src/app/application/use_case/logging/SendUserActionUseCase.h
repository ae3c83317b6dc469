// SPDX-License-Identifier: MIT
#pragma once

#include "domain/repository/LoggerRepository.h"

#include <memory>

namespace kavex {

// Passes a user event to the logger repository within the call itself; nothing is returned, so
// callers have no outcome to await.
class SendUserActionUseCase {
public:
    explicit SendUserActionUseCase(std::shared_ptr<LoggerRepository> logger)
        : _logger(std::move(logger)) {}
    void execute(const UserEvent& event) { _logger->logEvent(event); }

private:
    std::shared_ptr<LoggerRepository> _logger;
};

} // namespace kavex
