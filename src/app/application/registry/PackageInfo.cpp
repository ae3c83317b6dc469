// SPDX-License-Identifier: MIT
#include "application/registry/PackageInfo.h"

#include <QCoreApplication>

namespace kavex {

// Collects the package information from QCoreApplication, taking the part of the version after the
// last dot as build number: "1.4.27" gives "27".
PackageInfo PackageInfo::current() {
    const QString version = QCoreApplication::applicationVersion();
    return {QCoreApplication::applicationName(), QCoreApplication::organizationDomain(), version,
            version.section(QLatin1Char('.'), -1)};
}

} // namespace kavex
