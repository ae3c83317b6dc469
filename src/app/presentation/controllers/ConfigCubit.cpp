// SPDX-License-Identifier: MIT
#include "presentation/controllers/ConfigCubit.h"

#include <QLoggingCategory>
#include <QPointer>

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
    QPointer<ConfigCubit> self(this);
    auto getConfig = _getConfig;
    try {
        AppConfig config = co_await getConfig->execute();
        if (self && !self->isClosed()) {
            self->setState(config);
        }
    } catch (const std::exception& error) {
        // A background load: the screens treat a missing configuration as absent.
        qCDebug(lcConfigCubit) << "configuration unavailable:" << error.what();
    }
}

} // namespace kavex
