// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/Message.h"

namespace kavex::test {

// A question as the user sent it.
inline Message user(const QString& id, const QString& text) {
    return Message{id, text, true, std::nullopt, std::nullopt, true};
}

// A finished answer, with its action row unless told otherwise.
inline Message answer(const QString& id, const QString& text, bool actions = true) {
    return Message{id, text, false, std::nullopt, std::nullopt, actions};
}

} // namespace kavex::test
