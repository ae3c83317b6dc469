// SPDX-License-Identifier: MIT
#include "platform/crash/CrashReporting.h"

#include "platform/crash/CrashHandler.h"

#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QSysInfo>

namespace kavex {

namespace {
// Turns crash reporting on in steps that can each end it: an empty address stops it silently,
// while one that does not parse or a handler that cannot be installed stops it with a warning. In
// all three cases the caller gets a null pointer. Otherwise a sender is made for the folder the
// handler was given and starts at once on what waits there.
Q_LOGGING_CATEGORY(lcCrashReporting, "kavex.crash")
}

std::shared_ptr<CrashReportSender> CrashReporting::start(const QString& dsn, const QString& folder,
                                                         const QString& version) {
    if (dsn.isEmpty()) {
        return nullptr;
    }
    std::optional<CrashDsn> parsed = CrashDsn::parse(dsn);
    if (!parsed) {
        qCWarning(lcCrashReporting) << "crash reporting is off: the address has no key or project";
        return nullptr;
    }
    // The address is parsed before this, so a bad address never leaves a handler installed with no
    // sender for its reports.
    if (!CrashHandler::install(folder, version, platformName())) {
        qCWarning(lcCrashReporting) << "crash reporting is off: no folder for reports";
        return nullptr;
    }
    auto sender = std::make_shared<CrashReportSender>(std::move(*parsed), folder, version);
    sender->sendPending();
    return sender;
}

QString CrashReporting::defaultFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("crash-reports"));
}

QString CrashReporting::platformName() {
    return QStringLiteral("%1 (%2 %3, %4)")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
             QSysInfo::currentCpuArchitecture());
}

} // namespace kavex
