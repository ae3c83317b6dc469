// SPDX-License-Identifier: MIT
#include "main/InitConfiguration.h"

#include "application/env/BuildTypes.h"
#include "application/env/DeploymentSettings.h"
#include "application/use_case/auth/CheckUserValidityUseCase.h"
#include "main/ConfigureDependencies.h"
#include "main/ThemePreference.h"
#include "platform/crash/CrashReporting.h"
#include "platform/window/WindowSetup.h"
#include "presentation/controllers/RegisterControllers.h"
#include "presentation/router/AppRouter.h"

#include <QCoreApplication>
#include <QDebug>

namespace kavex {

namespace {

// Its outcome matters only to the sign-in listeners; start-up does not wait for it.
QCoro::Task<> checkUserValidity(std::shared_ptr<CheckUserValidityUseCase> check) {
    try {
        co_await check->execute();
    } catch (const std::exception& error) {
        qWarning().noquote() << "User validity check failed:" << error.what();
    }
}

} // namespace

QCoro::Task<> initConfiguration(ServiceRegistry& registry, QWidget& window,
                                const QProcessEnvironment& environment,
                                const RegisterModule& module) {
    registry.registerInstance(std::make_shared<Flavor>(Store::appstore));
    const DeploymentSettings settings = DeploymentSettings::load(environment);
    // Earlier runs' reports go out in the background; the sender lives with the registry.
    if (auto crashReports =
            CrashReporting::start(settings.crashReportDsn, CrashReporting::defaultFolder(),
                                  QCoreApplication::applicationVersion())) {
        registry.registerInstance(std::move(crashReports));
    }
    setupMainWindow(window);

    co_await configureDependencies(registry, settings, module);
    registerControllers(registry);
    registry.registerInstance(std::make_shared<AppRouter>());
    registry.registerInstance(std::make_shared<StoredThemeReader>(
        themePreferenceReader(registry.get<PreferenceStore>())));
    registry.registerInstance(std::make_shared<StoredThemeWriter>(
        themePreferenceWriter(registry.get<PreferenceStore>())));

    // The task runs on by itself once its handle is dropped.
    QCoro::Task<> running = checkUserValidity(registry.get<CheckUserValidityUseCase>());
    Q_UNUSED(running);
}

} // namespace kavex
