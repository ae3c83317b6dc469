// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>

#include <functional>

class QSplashScreen;

namespace kavex {

class MainWindow;

// The logo shown while the first screen is built.
class StartupSplash {
public:
    static constexpr int kLogoSize = 160;

    // A shown splash that deletes itself, with its bitmap and window, when it closes (finish()
    // or close()); it is gone for good once the main window is up. firstPainted, when given,
    // is called as the splash paints for the first time: the first pixels of the app on screen.
    //
    // logo, when given, hands over the logo drawn at logoSize() for screenRatio(); it is asked
    // for once the splash's window exists, so that another thread can draw it meanwhile.
    // Without it the splash draws the logo itself first.
    [[nodiscard]] static QSplashScreen* show(std::function<void()> firstPainted = {},
                                             const std::function<QImage()>& logo = {});
    // The box the logo is fitted into, in logical pixels, and the pixel ratio it is drawn for.
    [[nodiscard]] static QSize logoSize();
    [[nodiscard]] static qreal screenRatio();
    // Closes the splash once the window has drawn its first frame, so that no moment is left
    // with neither on screen. Unlike QSplashScreen::finish(), which polls for the window's
    // exposure with sleeps in between, it holds back nothing of the window's own start.
    static void closeOnFirstFrame(QSplashScreen* splash, MainWindow& window);
};

} // namespace kavex
