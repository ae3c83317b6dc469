// SPDX-License-Identifier: MIT
#include "StartupPreload.h"

#include "presentation/shared/AppLogo.h"
#include "presentation/shared/BundledFonts.h"

#include <QFontDatabase>
#include <QtGlobal>

#include <utility>
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <QDBusConnection>
#endif

namespace kavex {
namespace {

// GCC's address sanitizer does not hold its allocator across fork(). With no session bus
// running, libdbus forks to start one and allocates in the child, which then hangs for good
// if another thread was inside the allocator at that moment; sanitized builds therefore do
// the work in place, one step after the other, as before.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOnThreads = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOnThreads = false;
#else
constexpr bool kOnThreads = true;
#endif
#else
constexpr bool kOnThreads = true;
#endif

} // namespace

StartupPreload::StartupPreload(const QSize& splashLogo, qreal splashRatio) {
    std::promise<QImage> logo;
    _splashLogo = logo.get_future();
    std::promise<void> fonts;
    _fontsRegistered = fonts.get_future().share();
    auto fontsAndIcon = [this, logo = std::move(logo), fonts = std::move(fonts), splashLogo,
                         splashRatio]() mutable {
        // First, because the splash waits for it while the window system makes its window.
        logo.set_value(AppLogo::image(splashLogo, splashRatio));
        registerBundledTextFonts();
        fonts.set_value();
        // Registering faces leaves the database of the system's faces unbuilt; building it
        // (fontconfig's list of every installed face) here keeps it off the first text.
        static_cast<void>(QFontDatabase::families());
        _iconImages = AppLogo::windowIconImages();
    };
    if (!kOnThreads) {
        fontsAndIcon();
        return;
    }
    _fontsAndIcon = std::thread(std::move(fontsAndIcon));
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The connection is made by Qt's bus thread and kept for the process; this thread only
    // asks for it early and then ends.
    _sessionBus = std::thread([] { static_cast<void>(QDBusConnection::sessionBus()); });
#endif
}

StartupPreload::~StartupPreload() {
    for (std::thread* running : {&_fontsAndIcon, &_sessionBus}) {
        if (running->joinable()) {
            running->join();
        }
    }
}

void StartupPreload::waitForFonts() {
    _fontsRegistered.wait();
}

QIcon StartupPreload::finish() {
    if (_fontsAndIcon.joinable()) {
        _fontsAndIcon.join();
    }
    return AppLogo::iconFrom(std::exchange(_iconImages, {}));
}

QImage StartupPreload::takeSplashLogo() {
    return _splashLogo.valid() ? _splashLogo.get() : QImage();
}

} // namespace kavex
