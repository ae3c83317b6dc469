// SPDX-License-Identifier: MIT
#pragma once

#include "application/use_case/auth/GetUserIdUseCase.h"
#include "domain/repository/RemoteUserRepository.h"

namespace kavex {

class GetUserInfoUseCase {
public:
    GetUserInfoUseCase(std::shared_ptr<RemoteUserRepository> remote,
                       std::shared_ptr<GetUserIdUseCase> userId)
        : _remote(std::move(remote))
        , _userId(std::move(userId)) {}
    QCoro::Task<std::optional<UserInfo>> execute() {
        co_return (co_await executeDetailed()).profile;
    }
    // The same fetch, telling an unknown account apart from a failure to ask.
    QCoro::Task<ProfileFetch> executeDetailed() {
        // Callers may drop this use case while the fetch runs: keep what it needs.
        auto remote = _remote;
        const QString id = co_await std::shared_ptr(_userId)->execute();
        co_return co_await remote->fetchUserInfo(id);
    }

private:
    std::shared_ptr<RemoteUserRepository> _remote;
    std::shared_ptr<GetUserIdUseCase> _userId;
};

} // namespace kavex
