// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

namespace kavex {

// The signed-in user's profile, for the identity it was fetched for.
struct UserInfo {
    QString id;
    std::optional<QString> email;
    std::optional<QString> name;

    bool operator==(const UserInfo&) const = default;
};

size_t qHash(const UserInfo& value, size_t seed = 0);

} // namespace kavex
