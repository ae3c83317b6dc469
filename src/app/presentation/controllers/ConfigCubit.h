// SPDX-License-Identifier: MIT
#pragma once

#include "application/use_case/config/GetConfigUseCase.h"
#include "core/Controller.h"

#include <optional>

namespace kavex {

// The remote configuration, loaded once on creation; stays empty when that load fails.
class ConfigCubit : public Controller<std::optional<AppConfig>> {
    Q_OBJECT
public:
    explicit ConfigCubit(std::shared_ptr<GetConfigUseCase> getConfig, QObject* parent = nullptr);

private:
    QCoro::Task<> _load();

    std::shared_ptr<GetConfigUseCase> _getConfig;
};

} // namespace kavex
