// SPDX-License-Identifier: MIT
#include "presentation/controllers/UserCubit.h"

#include "core/Errors.h"

namespace kavex {

UserCubit::UserCubit(std::shared_ptr<GetUserInfoStreamUseCase> userInfoStream,
                     std::shared_ptr<GetUserInfoUseCase> getUserInfo,
                     std::shared_ptr<ListenAuthStatusUseCase> listenAuthStatus, QObject* parent)
    : Controller(UserState::initial(), parent)
    , _userInfoStream(std::move(userInfoStream))
    , _getUserInfo(std::move(getUserInfo)) {
    (void)_loadFirst();
    _authStatus = listenAuthStatus->execute().listen([this](AuthStatus) { (void)_reload(); });
    _followUserInfo();
}

const std::optional<UserInfo>& UserCubit::loadedState() const {
    if (!state().isLoaded) {
        throw StateError(QStringLiteral("The profile has not been loaded yet"));
    }
    return state().userInfo;
}

QCoro::Task<> UserCubit::_loadFirst() {
    std::optional<UserInfo> info;
    try {
        auto fetched = co_await untilClosed(_getUserInfo->execute());
        if (!fetched) {
            co_return;
        }
        info = std::move(*fetched);
    } catch (const std::exception&) {
        // Only making up a temporary id can fail here; the profile is then absent.
    }
    setState(UserState::loaded(std::move(info)));
}

QCoro::Task<> UserCubit::_reload() {
    const quint64 reload = ++_reloads;
    setState(UserState::initial());
    bool fetched = true;
    try {
        const auto done = co_await untilClosed(_getUserInfo->execute());
        if (!done) {
            co_return;
        }
    } catch (const std::exception&) {
        fetched = false;
    }
    if (reload != _reloads) {
        co_return;
    }
    if (!fetched) {
        // The stream heard nothing of this fetch; do not stay in `initial` for ever.
        setState(UserState::loaded(std::nullopt));
    }
    _followUserInfo();
}

void UserCubit::_followUserInfo() {
    // The stream replays the latest outcome, so a new subscription starts with the
    // profile just fetched.
    _userInfo = _userInfoStream->execute().listen(
        [this](const std::optional<UserInfo>& info) { setState(UserState::loaded(info)); });
}

void UserCubit::close() {
    _authStatus.cancel();
    _userInfo.cancel();
    Controller::close();
}

} // namespace kavex
