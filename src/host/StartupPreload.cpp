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

StartupPreload::StartupPreload()
    : _fontsAndIcon([this] {
        registerBundledFonts();
        _iconImages = AppLogo::windowIconImages();
    }) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The connection is made by Qt's bus thread and kept for the process; this thread only
    // asks for it early and then ends.
    _sessionBus = std::thread([] { static_cast<void>(QDBusConnection::sessionBus()); });
#endif
}

StartupPreload::~StartupPreload() {
    static_cast<void>(finish());
    if (_sessionBus.joinable()) {
        _sessionBus.join();
    }
}

QIcon StartupPreload::finish() {
    if (!_fontsAndIcon.joinable()) {
        return {};
    }
    _fontsAndIcon.join();
    return AppLogo::iconFrom(std::exchange(_iconImages, {}));
}

} // namespace kavex
