// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>

namespace kavex {

// The remote configuration as the backend sends it.
struct AppConfigDto {
    qint64 contactFormShowIn = 0;

    bool operator==(const AppConfigDto&) const = default;

    static AppConfigDto fromJson(const QJsonObject& json);
};

size_t qHash(const AppConfigDto& value, size_t seed = 0);

} // namespace kavex
