// SPDX-License-Identifier: MIT
#include "presentation/controllers/UserCubit.h"

#include "core/Errors.h"

#include <QPointer>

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
    QPointer<UserCubit> self(this);
    auto getUserInfo = _getUserInfo;
    std::optional<UserInfo> info;
    try {
        info = co_await getUserInfo->execute();
    } catch (const std::exception&) {
        // Only making up a temporary id can fail here; the profile is then absent.
    }
    if (self && !self->isClosed()) {
        self->setState(UserState::loaded(std::move(info)));
    }
}

QCoro::Task<> UserCubit::_reload() {
    QPointer<UserCubit> self(this);
    auto getUserInfo = _getUserInfo;
    const quint64 reload = ++_reloads;
    setState(UserState::initial());
    std::optional<UserInfo> info;
    bool fetched = true;
    try {
        info = co_await getUserInfo->execute();
    } catch (const std::exception&) {
        fetched = false;
    }
    if (!self || self->isClosed() || reload != self->_reloads) {
        co_return;
    }
    if (!fetched) {
        // The stream heard nothing of this fetch; do not stay in `initial` for ever.
        self->setState(UserState::loaded(std::nullopt));
    }
    self->_followUserInfo();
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
