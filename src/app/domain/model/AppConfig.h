// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

namespace kavex {

// The remote configuration, kept in memory for the run.
struct AppConfig {
    qint64 contactFormShowIn = 0;

    bool operator==(const AppConfig&) const = default;
};

size_t qHash(const AppConfig& value, size_t seed = 0);

} // namespace kavex
