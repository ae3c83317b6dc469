// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace kavex {

// What a launch asks for, read from its arguments. Anything unknown is ignored. The
// screenshot options are kavex-screenshot's; the shipping window ignores them.
struct LaunchArguments {
    QStringList links;                // kavex:// links, for the sign-in listener
    QString screenshotDirectory;      // --screenshot DIR: render the main states there and quit
    QString screenshotSignIn;         // --screenshot-sign-in LINK: the account link the tour
                                      // hands over when it signs in (not a start-up link)
    bool screenshotDark = false;      // --screenshot-theme dark: the tour in the dark theme
    bool installDesktopEntry = false; // --install-desktop-entry: register kavex:// and quit
    bool reportFirstFrame = false;    // --report-first-frame: print when splash and window paint

    [[nodiscard]] static LaunchArguments parse(const QStringList& arguments);
    [[nodiscard]] static bool isAppLink(const QString& argument);
};

} // namespace kavex
