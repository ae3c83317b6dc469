// SPDX-License-Identifier: MIT
#pragma once

#include "core/DateTime.h"

#include <QString>

namespace kavex {

// One chat in the history.
struct ChatInfo {
    QString id;
    QString name;
    DateTime createdAt;
    DateTime updatedAt;

    bool operator==(const ChatInfo&) const = default;
};

size_t qHash(const ChatInfo& value, size_t seed = 0);

} // namespace kavex
