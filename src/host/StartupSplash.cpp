// SPDX-License-Identifier: MIT
#include "StartupSplash.h"

#include "MainWindow.h"
#include "presentation/shared/AppLogo.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPixmap>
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

QSize StartupSplash::logoSize() {
    return {kLogoSize, kLogoSize};
}

qreal StartupSplash::screenRatio() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

QSplashScreen* StartupSplash::show(std::function<void()> firstPainted,
                                   const std::function<QImage()>& logo) {
    if (!logo) {
        const qreal ratio = screenRatio();
        return show(std::move(firstPainted), [ratio] { return AppLogo::image(logoSize(), ratio); });
    }
    auto* splash = new QSplashScreen();
    splash->setAttribute(Qt::WA_DeleteOnClose);
    // The logo's corners are clear, and the window's visual is chosen when it is made, which
    // is before the logo (and with it QSplashScreen's own choice) is here.
    splash->setAttribute(Qt::WA_TranslucentBackground);
    splash->resize(logoSize());
    // Making the native window is a few round trips to the window system; the logo is drawn
    // on another thread in the meantime.
    static_cast<void>(splash->winId());
    splash->setPixmap(QPixmap::fromImage(logo()));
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
