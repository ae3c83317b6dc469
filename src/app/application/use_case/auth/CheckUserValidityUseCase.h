// SPDX-License-Identifier: MIT
#pragma once

#include "application/use_case/auth/GetAuthStatusUseCase.h"
#include "application/use_case/auth/GetRawUserIdUseCase.h"
#include "application/use_case/auth/LogOutUseCase.h"
#include "application/use_case/user/GetUserInfoUseCase.h"

namespace kavex {

// Run once at start-up: signs out an account that the backend no longer knows.
// Only an answer that says so (401, 403, 404) signs out; an unreachable backend, a
// time-out or a server error keeps the account, since they say nothing about it.
class CheckUserValidityUseCase {
public:
    CheckUserValidityUseCase(std::shared_ptr<GetUserInfoUseCase> userInfo,
                             std::shared_ptr<GetAuthStatusUseCase> status,
                             std::shared_ptr<GetRawUserIdUseCase> rawUserId,
                             std::shared_ptr<LogOutUseCase> logOut)
        : _userInfo(std::move(userInfo))
        , _status(std::move(status))
        , _rawUserId(std::move(rawUserId))
        , _logOut(std::move(logOut)) {}
    QCoro::Task<bool> execute() {
        // Start-up does not keep this use case alive while the check runs.
        auto userInfo = _userInfo;
        auto status = _status;
        auto logOut = _logOut;
        if (!co_await std::shared_ptr(_rawUserId)->execute()) {
            co_return true;
        }
        const ProfileFetch fetch = co_await userInfo->executeDetailed();
        if (!fetch.profile && fetch.accountUnknown && status->execute() == AuthStatus::loggedIn) {
            logOut->execute();
            co_return false;
        }
        co_return true;
    }

private:
    std::shared_ptr<GetUserInfoUseCase> _userInfo;
    std::shared_ptr<GetAuthStatusUseCase> _status;
    std::shared_ptr<GetRawUserIdUseCase> _rawUserId;
    std::shared_ptr<LogOutUseCase> _logOut;
};

} // namespace kavex
