// SPDX-License-Identifier: MIT
#include "main/AppEntry.h"

#include "main/ErrorHooks.h"
#include "main/InitConfiguration.h"
#include "main/KavexApp.h"
#include "main/PreAppScreen.h"
#include "main/RegisterModule.h"

#include <QLayout>
#include <QMainWindow>

namespace kavex {

// Gives the first screen two callbacks, one that runs initConfiguration and one that builds
// KavexApp, and makes the window its owner.
PreAppScreen* appMain(QWidget& window, ServiceRegistry& registry,
                      const QProcessEnvironment& environment, const RegisterModule& module) {
    installErrorHooks();
    QWidget* windowPtr = &window;
    // The environment and module are copied because the callback can run after this function has
    // returned; the registry and window are only referenced, so they must outlive the screen's use
    // of them.
    auto* screen = new PreAppScreen(
        [&registry, windowPtr, environment, module]() {
            return initConfiguration(registry, *windowPtr, environment, module);
        },
        [&registry] { return new KavexApp(registry); });
    if (auto* mainWindow = qobject_cast<QMainWindow*>(&window)) {
        mainWindow->setCentralWidget(screen);
    } else {
        screen->setParent(&window);
        if (window.layout() != nullptr) {
            window.layout()->addWidget(screen);
        }
    }
    return screen;
}

} // namespace kavex
