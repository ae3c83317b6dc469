// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/ChatInfo.h"
#include "domain/model/UserInfo.h"

#include <QString>

namespace kavex {

// The argument records of the routes that need one. Arguments travel only this way: no
// route carries path or query parameters, so these routes open only from code.
struct RemoveChatDialogRouteArgs {
    ChatInfo chatInfo;
    bool operator==(const RemoveChatDialogRouteArgs&) const = default;
};

struct RenameChatDialogRouteArgs {
    ChatInfo chatInfo;
    bool operator==(const RenameChatDialogRouteArgs&) const = default;
};

struct SettingsAccountRouteArgs {
    UserInfo userInfo;
    bool operator==(const SettingsAccountRouteArgs&) const = default;
};

} // namespace kavex
