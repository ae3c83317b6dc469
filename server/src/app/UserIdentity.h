// SPDX-License-Identifier: MIT
#pragma once

#include "storage/AccountStore.h"

#include <optional>

namespace kavex::server {

// What the user id a client sends stands for. A temporary id made by the app stands for
// itself; anything else must be a device key handed out at sign-in, which stands for its
// account. Account ids themselves are never accepted from outside.
class UserIdentity {
public:
    explicit UserIdentity(AccountStore& accounts)
        : _accounts(accounts) {}

    // The user to store and look up under, or nothing for an unknown or signed-out key.
    // Throws StorageError.
    [[nodiscard]] std::optional<QString> resolve(const QString& clientId);

    // A fresh device key for the account: 128 random bits as letters and digits.
    QString signIn(const QString& accountId, const QString& kind);

    // The app's own ids: "temp-user-c" and lower-case letters and digits.
    [[nodiscard]] static bool isTemporaryId(const QString& id);
    [[nodiscard]] static QByteArray keyDigest(const QString& key);

private:
    AccountStore& _accounts;
};

} // namespace kavex::server
