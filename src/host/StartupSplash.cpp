// SPDX-License-Identifier: MIT
#include "StartupSplash.h"

#include "MainWindow.h"
#include "presentation/shared/AppLogo.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSplashScreen>

#include <utility>

namespace kavex {
namespace {

// Calls back on the first paint of the widget it watches, then goes.
class FirstPaintNotice : public QObject {
public:
    FirstPaintNotice(QWidget& watched, std::function<void()> notice)
        : QObject(&watched)
        , _notice(std::move(notice)) {
        watched.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && _notice) {
            std::exchange(_notice, {})();
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> _notice;
};

} // namespace

QSplashScreen* StartupSplash::show(std::function<void()> firstPainted) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    auto* splash = new QSplashScreen(AppLogo::pixmap(QSize(kLogoSize, kLogoSize), ratio));
    splash->setAttribute(Qt::WA_DeleteOnClose);
    if (firstPainted) {
        new FirstPaintNotice(*splash, std::move(firstPainted));
    }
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
