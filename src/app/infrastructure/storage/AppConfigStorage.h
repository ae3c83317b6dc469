// SPDX-License-Identifier: MIT
#pragma once

#include "core/ReplaySubject.h"
#include "domain/model/AppConfig.h"

namespace kavex {

// The remote configuration, in memory only: gone when the process ends.
class AppConfigStorage {
public:
    AppConfigStorage()
        : _config(std::optional<AppConfig>()) {}

    [[nodiscard]] std::optional<AppConfig> getConfig() const {
        return _config.value().value_or(std::nullopt);
    }
    void setConfig(const AppConfig& config) { _config.add(config); }
    [[nodiscard]] Stream<std::optional<AppConfig>> configStream() const { return _config.stream(); }

private:
    ReplaySubject<std::optional<AppConfig>> _config;
};

} // namespace kavex
