// SPDX-License-Identifier: MIT
#include "presentation/controllers/ConfigCubit.h"

#include <QLoggingCategory>

namespace kavex {

namespace {
Q_LOGGING_CATEGORY(lcConfigCubit, "kavex.controllers.config")
}

ConfigCubit::ConfigCubit(std::shared_ptr<GetConfigUseCase> getConfig, QObject* parent)
    : Controller(std::nullopt, parent)
    , _getConfig(std::move(getConfig)) {
    (void)_load();
}

QCoro::Task<> ConfigCubit::_load() {
    try {
        std::optional<AppConfig> config = co_await untilClosed(_getConfig->execute());
        if (config) {
            setState(std::move(config));
        }
    } catch (const std::exception& error) {
        // A background load: the screens treat a missing configuration as absent.
        qCDebug(lcConfigCubit) << "configuration unavailable:" << error.what();
    }
}

} // namespace kavex
