// SPDX-License-Identifier: MIT
#pragma once

#include "platform/crash/CrashReportSender.h"

#include <memory>

namespace kavex {

// Crash reporting for the configured address: from now on a crash leaves a report in
// `folder`, and the reports of earlier runs are sent. With an empty address nothing is
// written and nothing sent. The sender must be kept until it has finished.
class CrashReporting {
public:
    static std::shared_ptr<CrashReportSender> start(const QString& dsn, const QString& folder,
                                                    const QString& version);
    // The user's data folder for reports.
    [[nodiscard]] static QString defaultFolder();
    [[nodiscard]] static QString platformName();
};

} // namespace kavex
