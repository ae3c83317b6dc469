// SPDX-License-Identifier: MIT
#pragma once

#include "core/ReplaySubject.h"
#include "infrastructure/storage/PreferenceStore.h"

#include <optional>

namespace kavex {

// The two user identities: the real account id that sign-in hands back and the
// temporary id of an anonymous user. Both streams come into being at first use (first
// read of the stream or first call of its setter). The user-id stream starts empty-handed,
// so listeners hear of an id only when it is set or cleared during this run.
class UserStorage {
public:
    static inline const QString kUserIdKey = QStringLiteral("user_id");
    static inline const QString kTempUserIdKey = QStringLiteral("temp_user_id");

    explicit UserStorage(std::shared_ptr<PreferenceStore> store);

    [[nodiscard]] std::optional<QString> getUserId() const;
    // Publishes first. With an id, completes after the write; with nothing, starts the
    // removal and completes at once.
    QCoro::Task<> setUserId(std::optional<QString> id);
    [[nodiscard]] Stream<std::optional<QString>> userIdStream();

    [[nodiscard]] std::optional<QString> getTempUserId() const;
    QCoro::Task<> setTempUserId(QString id);
    [[nodiscard]] Stream<std::optional<QString>> tempUserIdStream();

private:
    ReplaySubject<std::optional<QString>>& userIdSubject();
    ReplaySubject<std::optional<QString>>& tempUserIdSubject();

    std::shared_ptr<PreferenceStore> _store;
    std::optional<ReplaySubject<std::optional<QString>>> _userId;
    std::optional<ReplaySubject<std::optional<QString>>> _tempUserId;
};

} // namespace kavex
