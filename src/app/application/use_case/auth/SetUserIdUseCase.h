// SPDX-License-Identifier: MIT
#pragma once

#include "domain/repository/LocalUserRepository.h"

#include <memory>

namespace kavex {

// Stores the account id through the local user repository; GetAuthStatusUseCase reports loggedIn
// once that id is present.
class SetUserIdUseCase {
public:
    explicit SetUserIdUseCase(std::shared_ptr<LocalUserRepository> users)
        : _users(std::move(users)) {}
    QCoro::Task<> execute(QString id) { return _users->setRealUserId(std::move(id)); }

private:
    std::shared_ptr<LocalUserRepository> _users;
};

} // namespace kavex
