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
    // Removes the account and every chat, pair and picture kept under its id.
    virtual bool removeAccount(const QString& accountId) = 0;
};

} // namespace kavex::server
