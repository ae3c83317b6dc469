// SPDX-License-Identifier: MIT
#include "StartupSplash.h"

#include "presentation/shared/AppLogo.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSplashScreen>

namespace kavex {

QSplashScreen* StartupSplash::show() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    auto* splash = new QSplashScreen(AppLogo::pixmap(QSize(kLogoSize, kLogoSize), ratio));
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    return splash;
}

} // namespace kavex
