// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/UserInfo.h"

#include <optional>

namespace kavex {

// `initial` while the profile loads; `loaded` afterwards, with nothing when the fetch
// failed.
struct UserState {
    bool isLoaded = false;
    std::optional<UserInfo> userInfo;

    static UserState initial() { return {}; }
    static UserState loaded(std::optional<UserInfo> info) { return {true, std::move(info)}; }

    bool operator==(const UserState&) const = default;
};

} // namespace kavex
