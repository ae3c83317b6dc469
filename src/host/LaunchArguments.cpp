// SPDX-License-Identifier: MIT
#include "LaunchArguments.h"

namespace kavex {

// Turns a launch's argument list into a LaunchArguments value in one pass from index 1, by a chain
// of exact matches in which whatever matches nothing is skipped. Only the prefix decides what is a
// link: KAVEX:x counts, whatever follows the colon.
bool LaunchArguments::isAppLink(const QString& argument) {
    return argument.startsWith(QLatin1String("kavex:"), Qt::CaseInsensitive);
}

LaunchArguments LaunchArguments::parse(const QStringList& arguments) {
    LaunchArguments parsed;
    for (qsizetype i = 1; i < arguments.size(); ++i) { // the first is the program
        const QString& argument = arguments[i];
        if (isAppLink(argument)) {
            parsed.links << argument;
        } else if (argument == QLatin1String("--screenshot") && i + 1 < arguments.size()) {
            // Taking the value with ++i keeps the loop from reading it again as an option or link.
            // As the last argument the option has no value and is ignored.
            parsed.screenshotDirectory = arguments[++i];
        } else if (argument == QLatin1String("--screenshot-sign-in") && i + 1 < arguments.size()) {
            parsed.screenshotSignIn = arguments[++i];
        } else if (argument == QLatin1String("--screenshot-theme") && i + 1 < arguments.size()) {
            parsed.screenshotDark = arguments[++i] == QLatin1String("dark");
        } else if (argument == QLatin1String("--install-desktop-entry")) {
            parsed.installDesktopEntry = true;
        } else if (argument == QLatin1String("--report-first-frame")) {
            parsed.reportFirstFrame = true;
        }
    }
    return parsed;
}

} // namespace kavex
