// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

#include <thread>

namespace kavex {

// Start-up work that needs no widget, done on threads of its own while the main thread waits
// for the window system: the bundled fonts are registered, the window icon is drawn, and the
// session bus is connected, which the first shown window's accessibility bridge otherwise
// waits for (and which, with no bus running, means starting one). Made once the application
// object exists; finish() before the first page lays out text.
class StartupPreload {
public:
    StartupPreload();
    ~StartupPreload();
    StartupPreload(const StartupPreload&) = delete;
    StartupPreload& operator=(const StartupPreload&) = delete;

    // Waits for the fonts and the icon (not for the bus) and returns the icon; later calls
    // return an empty icon.
    [[nodiscard]] QIcon finish();

private:
    QList<QImage> _iconImages;
    std::thread _fontsAndIcon;
    std::thread _sessionBus;
};

} // namespace kavex
