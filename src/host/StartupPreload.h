// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QSize>

#include <future>
#include <thread>

namespace kavex {

// Start-up work that needs no widget, done on threads of its own while the main thread waits
// for the window system: the splash's logo is drawn, the bundled fonts are registered and the
// font database is built, the window icon is drawn, and the session bus is connected, which
// the first shown window's accessibility bridge otherwise waits for (and which, with no bus
// running, means starting one). Made once the application object exists; waitForFonts()
// before the first page lays out text, finish() before the window is shown.
class StartupPreload {
public:
    // splashLogo (logical pixels) at splashRatio is drawn first, for takeSplashLogo().
    explicit StartupPreload(const QSize& splashLogo = {}, qreal splashRatio = 1.0);
    ~StartupPreload();
    StartupPreload(const StartupPreload&) = delete;
    StartupPreload& operator=(const StartupPreload&) = delete;

    // Waits until the bundled faces are registered. The database of the system's faces may
    // still be in the making: the first text waits for it inside Qt.
    void waitForFonts();
    // Waits for the fonts and the icon (not for the bus) and returns the icon; later calls
    // return an empty icon.
    [[nodiscard]] QIcon finish();
    // Waits for the splash's logo and hands it over; later calls return an empty image.
    [[nodiscard]] QImage takeSplashLogo();

private:
    QList<QImage> _iconImages;
    std::future<QImage> _splashLogo;
    std::shared_future<void> _fontsRegistered;
    std::thread _fontsAndIcon;
    std::thread _sessionBus;
};

} // namespace kavex
