// SPDX-License-Identifier: MIT
#pragma once

#include "application/use_case/auth/GenerateTempUserIdUseCase.h"

namespace kavex {

// The id requests go out under: the account id, else the temporary id, else a new one.
class GetUserIdUseCase {
public:
    GetUserIdUseCase(std::shared_ptr<LocalUserRepository> users,
                     std::shared_ptr<GenerateTempUserIdUseCase> generate)
        : _users(std::move(users))
        , _generate(std::move(generate)) {}
    QCoro::Task<QString> execute() {
        if (auto real = _users->getRealUserId()) {
            co_return *real;
        }
        if (auto temp = _users->getTempUserId()) {
            co_return *temp;
        }
        co_return co_await _generate->execute();
    }

private:
    std::shared_ptr<LocalUserRepository> _users;
    std::shared_ptr<GenerateTempUserIdUseCase> _generate;
};

} // namespace kavex
