// SPDX-License-Identifier: MIT
#include "infrastructure/repository/ConfigRepositoryImpl.h"

#include "core/Errors.h"
#include "infrastructure/dto/AppConfigDto.h"
#include "infrastructure/mapper/AppConfigMapper.h"

#include <QJsonObject>

namespace kavex {

QCoro::Task<AppConfig> ConfigRepositoryImpl::getConfig()
{
    if (auto held = _storage->getConfig()) {
        co_return *held;
    }
    const HttpResponse response = co_await _api->getConfig();
    const QJsonValue data = response.data();
    if (!data.isObject()) {
        throw TypeError(QStringLiteral("\"data\" is not a configuration"));
    }
    _storage->setConfig(AppConfigMapper::fromDto(AppConfigDto::fromJson(data.toObject())));
    co_return *_storage->getConfig();
}

} // namespace kavex
