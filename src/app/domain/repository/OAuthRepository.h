// SPDX-License-Identifier: MIT
#pragma once

#include "core/Stream.h"

#include <QString>

namespace kavex {

class OAuthRepository {
public:
    virtual ~OAuthRepository() = default;
    // Account ids carried by incoming sign-in links ("userId=<letters and digits>").
    [[nodiscard]] virtual Stream<QString> userIdStream() = 0;
};

} // namespace kavex
