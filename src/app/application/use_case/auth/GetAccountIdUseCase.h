// SPDX-License-Identifier: MIT
#pragma once

#include "domain/repository/LocalUserRepository.h"

#include <memory>

namespace kavex {

// The account id while signed in; nothing for an anonymous user. It tells whose
// conversation is on screen: the account's, or the anonymous identity's.
class GetAccountIdUseCase {
public:
    explicit GetAccountIdUseCase(std::shared_ptr<LocalUserRepository> users)
        : _users(std::move(users)) {}
    [[nodiscard]] std::optional<QString> execute() const { return _users->getRealUserId(); }

private:
    std::shared_ptr<LocalUserRepository> _users;
};

} // namespace kavex
