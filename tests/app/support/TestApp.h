// SPDX-License-Identifier: MIT
#pragma once

#include "main/ConfigureDependencies.h"
#include "presentation/controllers/RegisterControllers.h"
#include "support/FakeBackend.h"
#include "support/RunTask.h"

#include <QTemporaryDir>

namespace kavex::test {

// The whole headless application with its controllers, configured for "prod" against a
// FakeBackend, with a throw-away preference store.
struct TestApp {
    FakeBackend backend;
    QTemporaryDir dir;
    ServiceRegistry registry{QStringLiteral("prod")};

    // `baseUrl` replaces the fake backend's origin, e.g. with one nobody listens on.
    explicit TestApp(const QString& baseUrl = {},
                     int answerIdleSeconds = DeploymentSettings::kDefaultAnswerIdleSeconds) {
        DeploymentSettings settings = DeploymentSettings::defaults();
        settings.baseUrl = baseUrl.isEmpty() ? backend.baseUrl() : baseUrl;
        settings.answerIdleSeconds = answerIdleSeconds;
        const QString prefs = dir.filePath(QStringLiteral("prefs.ini"));
        runTask(configureDependencies(
            registry, settings, RegisterModule([prefs] { return PreferenceStore::open(prefs); })));
        registerControllers(registry);
    }

    template <class T>
    std::shared_ptr<T> get() {
        return registry.get<T>();
    }
};

} // namespace kavex::test
