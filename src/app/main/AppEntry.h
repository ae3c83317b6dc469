// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>

class QWidget;

namespace kavex {

class PreAppScreen;
class RegisterModule;
class ServiceRegistry;

// The library's entry operation: installs the error hooks and mounts the first screen as
// the window's content. The screen configures the application and then shows KavexApp;
// the caller shows the window on PreAppScreen::ready() and reports PreAppScreen::failed().
PreAppScreen* appMain(QWidget& window, ServiceRegistry& registry,
                      const QProcessEnvironment& environment, const RegisterModule& module);

} // namespace kavex
