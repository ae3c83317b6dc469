// SPDX-License-Identifier: MIT
#pragma once

#include "application/use_case/auth/GetAuthStatusUseCase.h"
#include "core/CombineLatest.h"

namespace kavex {

// Silent until both identity streams have spoken (the account-id stream only speaks
// when the id is set or cleared during the run); then the status of that moment on
// every change of either, equal statuses included.
class ListenAuthStatusUseCase {
public:
    ListenAuthStatusUseCase(std::shared_ptr<LocalUserRepository> users,
                            std::shared_ptr<GetAuthStatusUseCase> status)
        : _users(std::move(users))
        , _status(std::move(status)) {}
    [[nodiscard]] Stream<AuthStatus> execute() const {
        return combineLatest(
            _users->realUserIdStream(), _users->tempUserIdStream(),
            [status = _status](const std::optional<QString>&, const std::optional<QString>&) {
                return status->execute();
            });
    }

private:
    std::shared_ptr<LocalUserRepository> _users;
    std::shared_ptr<GetAuthStatusUseCase> _status;
};

} // namespace kavex
