// SPDX-License-Identifier: MIT
#pragma once

#include "domain/repository/LocalUserRepository.h"

#include <memory>

namespace kavex {

// Clears the account id; the temporary id stays, so requests go out under it again.
class LogOutUseCase {
public:
    explicit LogOutUseCase(std::shared_ptr<LocalUserRepository> users)
        : _users(std::move(users)) {}
    void execute() { (void)_users->setRealUserId(std::nullopt); }

private:
    std::shared_ptr<LocalUserRepository> _users;
};

} // namespace kavex
