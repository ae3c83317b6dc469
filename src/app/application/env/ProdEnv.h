// SPDX-License-Identifier: MIT
#pragma once

#include "application/env/DeploymentSettings.h"
#include "application/env/Env.h"

namespace kavex {

// The "prod" environment: the deployment's production origin, identifier and key.
class ProdEnv : public Env {
public:
    // Copies the settings into the object, so the caller's instance may change or go away
    // afterwards without affecting this environment.
    explicit ProdEnv(const DeploymentSettings& settings)
        : _settings(settings) {}
    [[nodiscard]] QString baseUrl() const override { return _settings.baseUrl; }
    [[nodiscard]] QString appId() const override { return _settings.appId; }
    // Hands out the configured key, where TestEnv returns an empty string from the same override.
    [[nodiscard]] QString analyticsKey() const override { return _settings.analyticsKey; }
    [[nodiscard]] std::chrono::seconds answerIdleTimeout() const override {
        // The explicit conversion fixes the unit: the setting is a plain count of seconds.
        return std::chrono::seconds(_settings.answerIdleSeconds);
    }

private:
    DeploymentSettings _settings;
};

} // namespace kavex
