// SPDX-License-Identifier: MIT
#include "main/RegisterModule.h"

#include "application/env/Env.h"
#include "core/ServiceRegistry.h"
#include "platform/analytics/AnalyticsClient.h"

#include <QLoggingCategory>

namespace kavex {

// Supplies instances made outside the registry, mostly through coroutines that the caller awaits.
// The preference store comes from a replaceable opener, for which the constructor puts in
// PreferenceStore::open() when it is given an empty one. analytics() is the one method that looks
// things up in the registry itself.
RegisterModule::RegisterModule(StoreOpener openStore)
    : _openStore(openStore ? std::move(openStore)
                           : StoreOpener([] { return PreferenceStore::open(); })) {}

QCoro::Task<std::shared_ptr<PackageInfo>> RegisterModule::packageInfo() const {
    co_return std::make_shared<PackageInfo>(PackageInfo::current());
}

QCoro::Task<std::shared_ptr<PreferenceStore>> RegisterModule::preferenceStore() const {
    co_return co_await _openStore();
}

std::shared_ptr<DeepLinkListener> RegisterModule::deepLinkListener() const {
    // The empty deleter lets the last shared pointer go without destroying the listener.
    return std::shared_ptr<DeepLinkListener>(&DeepLinkListener::shared(), [](DeepLinkListener*) {});
}

QCoro::Task<std::shared_ptr<AnalyticsPlaceholder>>
RegisterModule::analytics(ServiceRegistry& registry) const {
    // After a standard exception from a lookup or the activation, the placeholder is still
    // returned.
    try {
        const QString key = registry.get<Env>()->analyticsKey();
        registry.get<AnalyticsClient>()->activate(key);
    } catch (const std::exception& error) {
        qWarning("analytics not activated: %s", error.what());
    }
    co_return std::make_shared<AnalyticsPlaceholder>();
}

} // namespace kavex
