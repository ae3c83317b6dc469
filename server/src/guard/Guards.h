// SPDX-License-Identifier: MIT
#pragma once

#include "app/ServerConfig.h"
#include "app/UserIdentity.h"
#include "guard/LookupThrottle.h"
#include "guard/MemoryCounterStore.h"
#include "guard/SignInThrottle.h"

namespace kavex::server {

// What stands between a client and other users' data: who an id stands for, and how
// fast an address may guess ids and passwords.
struct Guards {
    Guards(const ServerConfig& config, AccountStore& accounts)
        : lookups(counts, config.unknownIdBudget, config.unknownIdWindowSeconds,
                  config.unknownIdCoolingSeconds)
        , signIns(counts, config.signInFreeFailures, config.signInBaseDelaySeconds,
                  config.signInMaxDelaySeconds)
        , identity(accounts) {}

    MemoryCounterStore counts;
    LookupThrottle lookups;
    SignInThrottle signIns;
    UserIdentity identity;
};

} // namespace kavex::server
