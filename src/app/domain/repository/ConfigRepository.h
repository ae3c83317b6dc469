// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/AppConfig.h"

#include <QCoro/QCoroTask>

namespace kavex {

class ConfigRepository {
public:
    virtual ~ConfigRepository() = default;
    // Fetched once per run; a failure is passed on and the next call asks again.
    virtual QCoro::Task<AppConfig> getConfig() = 0;
};

} // namespace kavex
