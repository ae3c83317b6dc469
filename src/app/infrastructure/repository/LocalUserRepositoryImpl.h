// SPDX-License-Identifier: MIT
#pragma once

#include "domain/repository/LocalUserRepository.h"
#include "infrastructure/storage/UserStorage.h"

namespace kavex {

// Forwards the reading, writing and watching of the real and the temporary user id to the storage,
// keeping no copy of either.
class LocalUserRepositoryImpl : public LocalUserRepository {
public:
    explicit LocalUserRepositoryImpl(std::shared_ptr<UserStorage> storage)
        : _storage(std::move(storage)) {}
    [[nodiscard]] std::optional<QString> getRealUserId() const override {
        return _storage->getUserId();
    }
    QCoro::Task<> setRealUserId(std::optional<QString> id) override {
        // Returns the storage's task instead of awaiting it: this method is no coroutine, so the
        // storage is called before it returns.
        return _storage->setUserId(std::move(id));
    }
    [[nodiscard]] std::optional<QString> getTempUserId() const override {
        return _storage->getTempUserId();
    }
    // Takes a plain string, so unlike the real id the temporary one cannot be set to an empty
    // optional through this interface.
    QCoro::Task<> setTempUserId(QString id) override {
        return _storage->setTempUserId(std::move(id));
    }
    [[nodiscard]] Stream<std::optional<QString>> realUserIdStream() override {
        return _storage->userIdStream();
    }
    [[nodiscard]] Stream<std::optional<QString>> tempUserIdStream() override {
        return _storage->tempUserIdStream();
    }

private:
    std::shared_ptr<UserStorage> _storage;
};

} // namespace kavex
