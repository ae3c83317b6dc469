// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QProcessEnvironment>

class QWidget;

namespace kavex {

class RegisterModule;
class ServiceRegistry;

// The configuration step of start-up: the build flavour, the window set-up, the registry
// for the "prod" environment with the router and the stored-theme reader, then the user
// validity check, started and not awaited. Fails with the error of the step that failed
// (an unusable deployment setting is a ConfigurationError naming it).
QCoro::Task<> initConfiguration(ServiceRegistry& registry, QWidget& window,
                                const QProcessEnvironment& environment,
                                const RegisterModule& module);

} // namespace kavex
