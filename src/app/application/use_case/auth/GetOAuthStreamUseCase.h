// SPDX-License-Identifier: MIT
#pragma once

#include "domain/repository/OAuthRepository.h"

#include <memory>

namespace kavex {

// Passes on the OAuth repository's stream of user ids, so callers can listen without depending on
// the repository itself.
class GetOAuthStreamUseCase {
public:
    explicit GetOAuthStreamUseCase(std::shared_ptr<OAuthRepository> oauth)
        : _oauth(std::move(oauth)) {}
    [[nodiscard]] Stream<QString> execute() const { return _oauth->userIdStream(); }

private:
    std::shared_ptr<OAuthRepository> _oauth;
};

} // namespace kavex
