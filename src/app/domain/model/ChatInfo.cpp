// SPDX-License-Identifier: MIT
#include "domain/model/ChatInfo.h"

#include "core/Hash.h"

namespace kavex {

// Hashes the same four fields that equality compares, so equal chats hash alike.
size_t qHash(const ChatInfo& value, size_t seed) {
    return hashing::record(u"ChatInfo", seed, value.id, value.name, value.createdAt,
                           value.updatedAt);
}

} // namespace kavex
