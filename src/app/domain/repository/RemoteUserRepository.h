// SPDX-License-Identifier: MIT
#pragma once

#include "core/Stream.h"
#include "domain/model/UserInfo.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace kavex {

// The outcome of one profile fetch: the profile, or why there is none.
struct ProfileFetch {
    std::optional<UserInfo> profile;
    // The backend answered that it does not know this account (401, 403 or 404), as
    // opposed to a failure that says nothing about the account (network, 5xx, format).
    bool accountUnknown = false;
};

class RemoteUserRepository {
public:
    virtual ~RemoteUserRepository() = default;
    // Publishes the outcome on the process-wide user-info stream; never fails.
    virtual QCoro::Task<std::optional<UserInfo>> getUserInfo(QString userId) = 0;
    virtual QCoro::Task<ProfileFetch> fetchUserInfo(QString userId) = 0;
    [[nodiscard]] virtual Stream<std::optional<UserInfo>> getUserInfoStream() = 0;
};

} // namespace kavex
