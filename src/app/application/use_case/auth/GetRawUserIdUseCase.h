// SPDX-License-Identifier: MIT
#pragma once

#include "domain/repository/LocalUserRepository.h"

#include <memory>

namespace kavex {

// Like GetUserIdUseCase, but never makes an id up.
class GetRawUserIdUseCase {
public:
    explicit GetRawUserIdUseCase(std::shared_ptr<LocalUserRepository> users)
        : _users(std::move(users)) {}
    QCoro::Task<std::optional<QString>> execute() {
        if (auto real = _users->getRealUserId()) {
            co_return real;
        }
        co_return _users->getTempUserId();
    }

private:
    std::shared_ptr<LocalUserRepository> _users;
};

} // namespace kavex
