// SPDX-License-Identifier: MIT
#include "infrastructure/repository/RemoteUserRepositoryImpl.h"

#include "core/Errors.h"
#include "infrastructure/dto/UserInfoDto.h"
#include "infrastructure/mapper/UserInfoMapper.h"

#include <QJsonObject>
#include <QLoggingCategory>

namespace kavex {

namespace {
// Fetches user profiles and publishes each outcome on one subject shared by the whole process.
// fetchUserInfo() does the work, getUserInfo() keeps only the profile from its result, and
// getUserInfoStream() lets others follow. Errors derived from std::exception are logged, not
// passed to the caller.
Q_LOGGING_CATEGORY(lcProfile, "kavex.user.profile")
}

RemoteUserRepositoryImpl::RemoteUserRepositoryImpl(std::shared_ptr<UserApi> api)
    : _api(std::move(api)) {}

ReplaySubject<std::optional<UserInfo>>& RemoteUserRepositoryImpl::_userInfoSubject() {
    // Created on first use and seeded with an empty profile.
    static ReplaySubject<std::optional<UserInfo>> subject{std::optional<UserInfo>()};
    return subject;
}

QCoro::Task<ProfileFetch> RemoteUserRepositoryImpl::fetchUserInfo(QString userId) {
    ProfileFetch outcome;
    try {
        const HttpResponse response = co_await _api->getUser(userId);
        if (!response.body.isObject()) {
            throw TypeError(QStringLiteral("the profile is not an object"));
        }
        outcome.profile =
            UserInfoMapper::fromDto(UserInfoDto::fromJson(response.body.toObject()), userId);
    } catch (const ApiError& error) {
        const int status = error.httpStatus();
        // Only these statuses count against the account: a 404 sets the flag, while a 500 clears
        // it, so a server fault is not taken for an unknown account.
        outcome.accountUnknown = status == 401 || status == 403 || status == 404;
        qCDebug(lcProfile) << "profile unavailable:" << error.what();
    } catch (const std::exception& error) {
        qCDebug(lcProfile) << "profile unavailable:" << error.what();
    }
    // Reached after a failure too, so listeners then get the outcome without a fetched profile.
    _userInfoSubject().add(outcome.profile);
    co_return outcome;
}

QCoro::Task<std::optional<UserInfo>> RemoteUserRepositoryImpl::getUserInfo(QString userId) {
    co_return (co_await fetchUserInfo(std::move(userId))).profile;
}

Stream<std::optional<UserInfo>> RemoteUserRepositoryImpl::getUserInfoStream() {
    return _userInfoSubject().stream();
}

} // namespace kavex
