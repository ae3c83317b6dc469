// SPDX-License-Identifier: MIT
#include "StartupSplash.h"

#include "MainWindow.h"
#include "presentation/shared/AppLogo.h"

#include <QGuiApplication>
#include <QPointer>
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

void StartupSplash::closeOnFirstFrame(QSplashScreen* splash, MainWindow& window) {
    QObject::connect(&window, &MainWindow::firstFramePainted, &window,
                     [splash = QPointer<QSplashScreen>(splash)] {
                         if (splash) {
                             splash->close();
                         }
                     });
}

} // namespace kavex
