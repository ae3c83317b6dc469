// SPDX-License-Identifier: MIT
#include "application/registry/ConfigureDependencies.h"

#include "application/env/ProdEnv.h"
#include "application/env/TestEnv.h"
#include "infrastructure/api/QueryApi.h"
#include "infrastructure/storage/AppConfigStorage.h"
#include "infrastructure/storage/GptModelsStorage.h"
#include "infrastructure/storage/UserStorage.h"

namespace kavex {

// Fills the registry in dependency order: settings and environment first, then the instances that
// must be awaited, and last the API and storages whose factories fetch their collaborators from
// the registry. Await the returned task before asking for anything that needs PreferenceStore,
// because registration is suspended while the store opens.
QCoro::Task<> configureDependencies(ServiceRegistry& registry, const DeploymentSettings& settings,
                                    const RegisterModule& module) {
    // The two sets share no name, so one environment name matches at most one of the Env
    // registrations below.
    const ServiceRegistry::Environments testEnvironments{QStringLiteral("dev"),
                                                         QStringLiteral("test")};
    const ServiceRegistry::Environments prodEnvironments{QStringLiteral("prod")};

    // Registers a copy of the settings as a shared object.
    registry.registerInstance(std::make_shared<DeploymentSettings>(settings));
    registry.registerSingleton<Env>([&] { return std::make_shared<TestEnv>(settings); },
                                    testEnvironments);
    registry.registerSingleton<Env>([&] { return std::make_shared<ProdEnv>(settings); },
                                    prodEnvironments);

    // These two are awaited here because the module delivers them through coroutines, while the
    // factories below are plain functions that cannot wait.
    co_await registry.registerResolved<PackageInfo>([&] { return module.packageInfo(); });
    co_await registry.registerResolved<PreferenceStore>([&] { return module.preferenceStore(); });

    registry.registerSingleton<AppConfigStorage>(
        [] { return std::make_shared<AppConfigStorage>(); });
    registry.registerSingleton<QueryApi>(
        [&] { return std::make_shared<QueryApi>(registry.get<Env>()); });
    registry.registerSingleton<UserStorage>(
        [&] { return std::make_shared<UserStorage>(registry.get<PreferenceStore>()); });
    registry.registerSingleton<GptModelsStorage>(
        [&] { return std::make_shared<GptModelsStorage>(registry.get<PreferenceStore>()); });
}

} // namespace kavex
