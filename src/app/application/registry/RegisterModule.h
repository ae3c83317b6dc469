// SPDX-License-Identifier: MIT
#pragma once

#include "application/registry/PackageInfo.h"
#include "infrastructure/storage/PreferenceStore.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace kavex {

// Provides the instances of outside components that the registry hands out.
class RegisterModule {
public:
    using StoreOpener = std::function<QCoro::Task<std::shared_ptr<PreferenceStore>>()>;

    // `openStore` defaults to the user's own preference store.
    explicit RegisterModule(StoreOpener openStore = {});

    QCoro::Task<std::shared_ptr<PackageInfo>> packageInfo() const;
    QCoro::Task<std::shared_ptr<PreferenceStore>> preferenceStore() const;

private:
    StoreOpener _openStore;
};

} // namespace kavex
