// SPDX-License-Identifier: MIT
#pragma once

#include "application/use_case/auth/ListenAuthStatusUseCase.h"
#include "application/use_case/user/GetUserInfoStreamUseCase.h"
#include "application/use_case/user/GetUserInfoUseCase.h"
#include "core/Controller.h"
#include "presentation/controllers/UserState.h"

namespace kavex {

// The user's profile: loaded on creation, reloaded on every sign-in or sign-out, and
// following every profile fetch made elsewhere.
class UserCubit : public Controller<UserState> {
    Q_OBJECT
public:
    UserCubit(std::shared_ptr<GetUserInfoStreamUseCase> userInfoStream,
              std::shared_ptr<GetUserInfoUseCase> getUserInfo,
              std::shared_ptr<ListenAuthStatusUseCase> listenAuthStatus, QObject* parent = nullptr);

    // A profile is loaded (for whichever identity, anonymous ones included).
    [[nodiscard]] bool authenticated() const {
        return state().isLoaded && state().userInfo.has_value();
    }
    [[nodiscard]] bool isLoading() const { return !state().isLoaded; }
    // The loaded profile; StateError before the first load has finished.
    [[nodiscard]] const std::optional<UserInfo>& loadedState() const;

    void close() override;

private:
    QCoro::Task<> _loadFirst();
    QCoro::Task<> _reload();
    void _followUserInfo();

    std::shared_ptr<GetUserInfoStreamUseCase> _userInfoStream;
    std::shared_ptr<GetUserInfoUseCase> _getUserInfo;
    Subscription _authStatus;
    Subscription _userInfo;
    quint64 _reloads = 0; // the newest reload wins
};

} // namespace kavex
