// SPDX-License-Identifier: MIT
#include "platform/window/WindowChrome.h"

#include <QWidget>

namespace kavex::window_chrome {

#ifdef Q_OS_MACOS
void applyMacHiddenTitleBar(QWidget& window); // MacHiddenTitleBar.mm
#endif

bool drawsWindowButtonsOverContent() {
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}

int windowButtonsInset(bool fullScreen) {
    return drawsWindowButtonsOverContent() && !fullScreen ? kMacWindowButtonsInset : 0;
}

void applyHiddenTitleBar(QWidget& window) {
#ifdef Q_OS_MACOS
    applyMacHiddenTitleBar(window);
#else
    Q_UNUSED(window); // the window manager's frame stays as it is
#endif
}

} // namespace kavex::window_chrome
