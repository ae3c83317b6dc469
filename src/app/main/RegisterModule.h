// SPDX-License-Identifier: MIT
#pragma once

#include "application/registry/PackageInfo.h"
#include "infrastructure/storage/PreferenceStore.h"
#include "platform/deeplink/DeepLinkListener.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace kavex {

class ServiceRegistry;

// Its registration is what makes start-up wait for the analytics activation.
struct AnalyticsPlaceholder {};

// Provides the instances of outside components that the registry hands out.
class RegisterModule {
public:
    using StoreOpener = std::function<QCoro::Task<std::shared_ptr<PreferenceStore>>()>;

    // `openStore` defaults to the user's own preference store.
    explicit RegisterModule(StoreOpener openStore = {});

    QCoro::Task<std::shared_ptr<PackageInfo>> packageInfo() const;
    QCoro::Task<std::shared_ptr<PreferenceStore>> preferenceStore() const;
    // The process-wide listener, handed out without ownership.
    [[nodiscard]] std::shared_ptr<DeepLinkListener> deepLinkListener() const;
    // Activates the analytics client with Env.analyticsKey; any failure is swallowed.
    QCoro::Task<std::shared_ptr<AnalyticsPlaceholder>> analytics(ServiceRegistry& registry) const;

private:
    StoreOpener _openStore;
};

} // namespace kavex
