// SPDX-License-Identifier: MIT
#pragma once

#include "application/env/DeploymentSettings.h"
#include "core/ServiceRegistry.h"
#include "main/RegisterModule.h"

namespace kavex {

// Fills `registry` for its active environment ("prod" in this build) with everything below
// the screens, and completes when every asynchronous registration has resolved. Instances
// are built in registration order, each after everything it is built from. The window adds
// its controllers on top (registerControllers); the command line needs none.
QCoro::Task<> configureDependencies(ServiceRegistry& registry, const DeploymentSettings& settings,
                                    const RegisterModule& module = RegisterModule());

} // namespace kavex
