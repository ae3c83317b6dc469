// SPDX-License-Identifier: MIT
#pragma once

#include "storage/Records.h"

namespace kavex::server {

// Accounts made on the website. E-mail addresses are compared in lower case.
class AccountStore {
public:
    virtual ~AccountStore() = default;
    // False when the e-mail address is taken.
    virtual bool createAccount(const AccountRecord& account) = 0;
    [[nodiscard]] virtual std::optional<AccountRecord> account(const QString& accountId) = 0;
    [[nodiscard]] virtual std::optional<AccountRecord> accountByEmail(const QString& email) = 0;
    // Removes the account, its devices and every chat, pair and picture kept under its id.
    virtual bool removeAccount(const QString& accountId) = 0;
    virtual void setPassword(const QString& accountId, const QByteArray& hash,
                             const QByteArray& salt, int iterations) = 0;

    // Devices are found by a digest of their key, never by the key itself.
    virtual void addDevice(const DeviceRecord& device, const QByteArray& keyDigest) = 0;
    [[nodiscard]] virtual std::optional<DeviceRecord> deviceByKey(const QByteArray& keyDigest) = 0;
    virtual void touchDevice(const QString& deviceId, const QDateTime& seenAt) = 0;
    // Newest first.
    [[nodiscard]] virtual QList<DeviceRecord> devicesOf(const QString& accountId) = 0;
    // False when the account has no such device.
    virtual bool removeDevice(const QString& accountId, const QString& deviceId) = 0;
};

} // namespace kavex::server
