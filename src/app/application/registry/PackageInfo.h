// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kavex {

// The application's package information, as the platform reports it.
struct PackageInfo {
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber;

    bool operator==(const PackageInfo&) const = default;

    // Read from the running QCoreApplication.
    static PackageInfo current();
};

} // namespace kavex
