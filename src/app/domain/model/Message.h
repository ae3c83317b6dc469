// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/ImageModel.h"

#include <optional>

namespace kavex {

// One bubble of the conversation as the chat screen shows it.
// Every field has a default, so that a bubble is built by naming only what it sets.
struct Message {
    QString id{}; // random UUID made with the bubble; never sent to the backend
    QString message{};
    bool fromUser = false;
    std::optional<ImageModel> image{};
    std::optional<QString> imageUrl{};
    bool hasActionButtons = false;

    bool operator==(const Message&) const = default;

    // A fresh version-4 UUID in its plain 36-character form.
    static QString newId();
};

size_t qHash(const Message& value, size_t seed = 0);

} // namespace kavex
