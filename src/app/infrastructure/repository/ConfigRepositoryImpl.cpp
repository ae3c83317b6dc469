// SPDX-License-Identifier: MIT
#include "infrastructure/repository/ConfigRepositoryImpl.h"

#include "core/Errors.h"
#include "infrastructure/dto/AppConfigDto.h"
#include "infrastructure/mapper/AppConfigMapper.h"

#include <QJsonObject>

namespace kavex {

// Returns the configuration from storage when it is held there; otherwise fetches it, checks that
// "data" is an object, stores it and returns what storage then holds. A request or parse that
// throws stores nothing, so a later call can try again.
QCoro::Task<AppConfig> ConfigRepositoryImpl::getConfig() {
    if (auto held = _storage->getConfig()) {
        co_return *held;
    }
    auto storage = _storage; // this repository may be dropped while the request runs
    const HttpResponse response = co_await _api->getConfig();
    const QJsonValue data = response.data();
    if (!data.isObject()) {
        throw TypeError(QStringLiteral("\"data\" is not a configuration"));
    }
    storage->setConfig(AppConfigMapper::fromDto(AppConfigDto::fromJson(data.toObject())));
    co_return *storage->getConfig();
}

} // namespace kavex
