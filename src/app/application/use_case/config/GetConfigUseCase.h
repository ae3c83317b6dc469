// SPDX-License-Identifier: MIT
#pragma once

#include "domain/repository/ConfigRepository.h"

#include <memory>

namespace kavex {

// Hands the repository's own config task to the caller, adding no caching or error handling, so
// failures surface where it is awaited.
class GetConfigUseCase {
public:
    explicit GetConfigUseCase(std::shared_ptr<ConfigRepository> config)
        : _config(std::move(config)) {}
    QCoro::Task<AppConfig> execute() { return _config->getConfig(); }

private:
    std::shared_ptr<ConfigRepository> _config;
};

} // namespace kavex
