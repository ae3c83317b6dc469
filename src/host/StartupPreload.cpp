// SPDX-License-Identifier: MIT
#include "StartupPreload.h"

#include "presentation/shared/AppLogo.h"
#include "presentation/shared/BundledFonts.h"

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

StartupPreload::StartupPreload() {
    const auto fontsAndIcon = [this] {
        registerBundledTextFonts();
        _iconImages = AppLogo::windowIconImages();
    };
    if (!kOnThreads) {
        fontsAndIcon();
        return;
    }
    _fontsAndIcon = std::thread(fontsAndIcon);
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

QIcon StartupPreload::finish() {
    if (_fontsAndIcon.joinable()) {
        _fontsAndIcon.join();
    }
    return AppLogo::iconFrom(std::exchange(_iconImages, {}));
}

} // namespace kavex
