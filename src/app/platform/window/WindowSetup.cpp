// SPDX-License-Identifier: MIT
#include "platform/window/WindowSetup.h"

#include "platform/window/WindowChrome.h"

#include <QWidget>

namespace kavex {

// Sets the minimum size on every platform, but hides the title bar only where the window buttons
// lie over the content.
void setupMainWindow(QWidget& window) {
    window.setMinimumSize(kWindowMinimumSize);
    if (window_chrome::drawsWindowButtonsOverContent()) {
        window_chrome::applyHiddenTitleBar(window);
    }
}

} // namespace kavex
