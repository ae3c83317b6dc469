// SPDX-License-Identifier: MIT
#include "application/registry/RegisterModule.h"

#include <QCoreApplication>

namespace kavex {

// Supplies the registry with package information and the preference store, both as coroutines. The
// store comes from the opener chosen in the constructor.
PackageInfo PackageInfo::current() {
    const QString version = QCoreApplication::applicationVersion();
    return {QCoreApplication::applicationName(), QCoreApplication::organizationDomain(), version,
            version.section(QLatin1Char('.'), -1)};
}

// An empty std::function tests false and is replaced by the default opener, so preferenceStore()
// has a target to call.
RegisterModule::RegisterModule(StoreOpener openStore)
    : _openStore(openStore ? std::move(openStore)
                           : StoreOpener([] { return PreferenceStore::open(); })) {}

QCoro::Task<std::shared_ptr<PackageInfo>> RegisterModule::packageInfo() const {
    co_return std::make_shared<PackageInfo>(PackageInfo::current());
}

QCoro::Task<std::shared_ptr<PreferenceStore>> RegisterModule::preferenceStore() const {
    co_return co_await _openStore();
}

} // namespace kavex
