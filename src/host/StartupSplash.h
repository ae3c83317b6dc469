// SPDX-License-Identifier: MIT
#pragma once

class QSplashScreen;

namespace kavex {

// The logo shown while the first screen is built.
class StartupSplash {
public:
    static constexpr int kLogoSize = 160;

    // A shown splash that deletes itself, with its bitmap and window, when it closes (finish()
    // or close()); it is gone for good once the main window is up.
    [[nodiscard]] static QSplashScreen* show();
};

} // namespace kavex
