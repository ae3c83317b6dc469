// SPDX-License-Identifier: MIT
#include "platform/window/FullScreenWatcher.h"

#include <QEvent>
#include <QWidget>

namespace kavex {

// Reads the window's full-screen state once at construction and again on each of its state
// changes, and signals only when it flips, so a plain maximize stays silent. The filter passes
// events on, so the window still gets them.
FullScreenWatcher::FullScreenWatcher(QWidget* window, QObject* parent)
    : QObject(parent)
    , _window(window) {
    if (_window) {
        _fullScreen = _window->isFullScreen();
        _window->installEventFilter(this);
    }
}

bool FullScreenWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && event->type() == QEvent::WindowStateChange) {
        const bool now = _window->isFullScreen();
        if (now != _fullScreen) {
            _fullScreen = now;
            emit fullScreenChanged(now);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kavex
