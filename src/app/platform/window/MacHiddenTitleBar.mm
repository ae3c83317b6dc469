// SPDX-License-Identifier: MIT
// macOS only: a transparent, title-less title bar with the window buttons kept, and the
// content running under it.
#include <AppKit/AppKit.h>

#include <QWidget>

namespace kavex::window_chrome {

void applyMacHiddenTitleBar(QWidget& window) {
    auto* view = reinterpret_cast<NSView*>(window.winId());
    NSWindow* nsWindow = view.window;
    if (nsWindow == nil) {
        return;
    }
    nsWindow.titleVisibility = NSWindowTitleHidden;
    nsWindow.titlebarAppearsTransparent = YES;
    nsWindow.styleMask |= NSWindowStyleMaskFullSizeContentView;
}

} // namespace kavex::window_chrome
