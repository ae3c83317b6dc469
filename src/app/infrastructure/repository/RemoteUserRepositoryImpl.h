// SPDX-License-Identifier: MIT
#pragma once

#include "core/ReplaySubject.h"
#include "domain/repository/RemoteUserRepository.h"
#include "infrastructure/api/UserApi.h"

namespace kavex {

class RemoteUserRepositoryImpl : public RemoteUserRepository {
public:
    explicit RemoteUserRepositoryImpl(std::shared_ptr<UserApi> api);

    QCoro::Task<std::optional<UserInfo>> getUserInfo(QString userId) override;
    QCoro::Task<ProfileFetch> fetchUserInfo(QString userId) override;
    [[nodiscard]] Stream<std::optional<UserInfo>> getUserInfoStream() override;

private:
    // One for the process: every fetch, from any repository object, publishes here.
    static ReplaySubject<std::optional<UserInfo>>& _userInfoSubject();

    std::shared_ptr<UserApi> _api;
};

} // namespace kavex
