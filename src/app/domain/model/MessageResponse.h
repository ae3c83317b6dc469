// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/ChatInfo.h"

#include <optional>

namespace kavex {

// One question/answer pair, stored or streaming; while streaming, `response` is the
// whole text received so far. Every field has a default, so that a record is built by
// naming only what it sets.
struct MessageResponse {
    qint64 id = 0;
    QString question{};
    QString response{};
    std::optional<ChatInfo> chatInfo{};
    std::optional<QString> imageUrl{};

    bool operator==(const MessageResponse&) const = default;
};

size_t qHash(const MessageResponse& value, size_t seed = 0);

} // namespace kavex
