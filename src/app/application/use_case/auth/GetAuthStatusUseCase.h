// SPDX-License-Identifier: MIT
#pragma once

#include "domain/enum/AuthStatus.h"
#include "domain/repository/LocalUserRepository.h"

#include <memory>

namespace kavex {

// Derives the sign-in status from the stored ids on each call and keeps no status of its own.
class GetAuthStatusUseCase {
public:
    explicit GetAuthStatusUseCase(std::shared_ptr<LocalUserRepository> users)
        : _users(std::move(users)) {}
    [[nodiscard]] AuthStatus execute() const {
        // The account id is tested first because a temporary id can remain stored beside it.
        if (_users->getRealUserId()) {
            return AuthStatus::loggedIn;
        }
        return _users->getTempUserId() ? AuthStatus::skippedLogin : AuthStatus::loggedOut;
    }

private:
    std::shared_ptr<LocalUserRepository> _users;
};

} // namespace kavex
