// SPDX-License-Identifier: MIT
#pragma once

#include "domain/repository/ConfigRepository.h"
#include "infrastructure/api/ConfigApi.h"
#include "infrastructure/storage/AppConfigStorage.h"

namespace kavex {

// Provides the configuration from the API, with the storage acting as its cache.
class ConfigRepositoryImpl : public ConfigRepository {
public:
    ConfigRepositoryImpl(std::shared_ptr<ConfigApi> api, std::shared_ptr<AppConfigStorage> storage)
        : _api(std::move(api))
        , _storage(std::move(storage)) {}
    QCoro::Task<AppConfig> getConfig() override;

private:
    std::shared_ptr<ConfigApi> _api;
    // Shared so that getConfig() can take its own reference and still store the result if this
    // object goes away mid-request.
    std::shared_ptr<AppConfigStorage> _storage;
};

} // namespace kavex
