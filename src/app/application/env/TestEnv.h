// SPDX-License-Identifier: MIT
#pragma once

#include "application/env/DeploymentSettings.h"
#include "application/env/Env.h"

namespace kavex {

// The "dev" and "test" environments: the test origin, and no analytics at all.
class TestEnv : public Env {
public:
    explicit TestEnv(const DeploymentSettings& settings)
        : _settings(settings) {}
    [[nodiscard]] QString baseUrl() const override { return _settings.testBaseUrl; }
    [[nodiscard]] QString appId() const override { return _settings.testAppId; }
    [[nodiscard]] QString analyticsKey() const override { return {}; }
    [[nodiscard]] std::chrono::seconds answerIdleTimeout() const override {
        return std::chrono::seconds(_settings.answerIdleSeconds);
    }

private:
    DeploymentSettings _settings;
};

} // namespace kavex
