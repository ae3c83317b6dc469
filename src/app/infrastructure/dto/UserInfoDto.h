// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kavex {

// The signed-in user's profile as the backend sends it.
struct UserInfoDto {
    std::optional<QString> email;
    std::optional<QString> name;

    bool operator==(const UserInfoDto&) const = default;

    static UserInfoDto fromJson(const QJsonObject& json);
};

size_t qHash(const UserInfoDto& value, size_t seed = 0);

} // namespace kavex
