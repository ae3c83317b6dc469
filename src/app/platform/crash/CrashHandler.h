// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kavex {

// Writes a report when the process dies of a fatal signal: the signal, a backtrace, the
// version and the platform, nothing of the user. Everything it needs is prepared when it
// is installed, so that the handler itself only calls what is safe inside a signal.
class CrashHandler {
public:
    // Reports land in `folder` as "<start time>-<pid>.crash". Returns false when the
    // folder cannot be made; nothing is installed then.
    static bool install(const QString& folder, const QString& version, const QString& platform);
    // Removes the handlers (tests).
    static void uninstall();

    static constexpr const char* kReportSuffix = ".crash";
};

} // namespace kavex
