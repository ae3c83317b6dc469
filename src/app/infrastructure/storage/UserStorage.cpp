// SPDX-License-Identifier: MIT
#include "infrastructure/storage/UserStorage.h"

#include <QLoggingCategory>

namespace kavex {

namespace {
// Publishes the two ids through subjects created on demand and keeps them in the preference store.
// The getters bypass the subjects and ask the store, so getUserId can return an id from an earlier
// run that userIdStream has not announced. Both setters publish before they touch the store.
Q_LOGGING_CATEGORY(lcUserStorage, "kavex.storage.user")
}

UserStorage::UserStorage(std::shared_ptr<PreferenceStore> store)
    : _store(std::move(store)) {}

ReplaySubject<std::optional<QString>>& UserStorage::userIdSubject() {
    if (!_userId) {
        _userId.emplace();
    }
    return *_userId;
}

ReplaySubject<std::optional<QString>>& UserStorage::tempUserIdSubject() {
    if (!_tempUserId) {
        // Seeded with the stored id. With "a" stored, a first setTempUserId("b") creates the
        // subject holding "a" and then adds "b"; writing first would seed it with "b" and publish
        // "b" twice.
        _tempUserId.emplace(_store->getString(kTempUserIdKey));
    }
    return *_tempUserId;
}

std::optional<QString> UserStorage::getUserId() const {
    return _store->getString(kUserIdKey);
}

QCoro::Task<> UserStorage::setUserId(std::optional<QString> id) {
    userIdSubject().add(id);
    if (id) {
        co_await _store->setString(kUserIdKey, *id);
        co_return;
    }
    // Sign-out does not wait for the removal; a rejected removal is only logged, since
    // nobody is waiting to hear of it.
    try {
        co_await _store->remove(kUserIdKey);
    } catch (const std::exception& error) {
        qCWarning(lcUserStorage) << error.what();
    }
}

Stream<std::optional<QString>> UserStorage::userIdStream() {
    return userIdSubject().stream();
}

std::optional<QString> UserStorage::getTempUserId() const {
    return _store->getString(kTempUserIdKey);
}

QCoro::Task<> UserStorage::setTempUserId(QString id) {
    tempUserIdSubject().add(id);
    co_await _store->setString(kTempUserIdKey, id);
}

Stream<std::optional<QString>> UserStorage::tempUserIdStream() {
    return tempUserIdSubject().stream();
}

} // namespace kavex
