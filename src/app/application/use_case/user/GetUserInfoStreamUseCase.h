// SPDX-License-Identifier: MIT
#pragma once

#include "application/use_case/auth/GetUserIdUseCase.h"
#include "core/Stream.h"
#include "domain/repository/RemoteUserRepository.h"

namespace kavex {

// Makes sure an id exists, then passes on every profile outcome of the process.
class GetUserInfoStreamUseCase {
public:
    GetUserInfoStreamUseCase(std::shared_ptr<RemoteUserRepository> remote,
                             std::shared_ptr<GetUserIdUseCase> userId)
        : _remote(std::move(remote))
        , _userId(std::move(userId)) {}
    [[nodiscard]] Stream<std::optional<UserInfo>> execute();

private:
    std::shared_ptr<RemoteUserRepository> _remote;
    std::shared_ptr<GetUserIdUseCase> _userId;
};

} // namespace kavex
