// SPDX-License-Identifier: MIT
#pragma once

#include "storage/Records.h"

namespace kavex::server {

// PBKDF2-SHA256 with a random per-user salt. The iteration count is stored with each
// digest, so it can be raised later without breaking existing accounts.
class PasswordHasher {
public:
    static constexpr int kDefaultIterations = 600000;

    explicit PasswordHasher(int iterations = kDefaultIterations)
        : _iterations(iterations) {}

    // Fills the password fields of the account.
    void setPassword(AccountRecord& account, const QString& password) const;
    [[nodiscard]] bool verify(const AccountRecord& account, const QString& password) const;
    // Spends the time of a verification, so that an unknown address answers as slowly as
    // a wrong password.
    void spendVerificationTime(const QString& password) const;
    // Spends the time of that many iterations.
    void spendIterations(const QString& password, int iterations) const;
    // Below this, a stored digest is made anew at the next right password.
    [[nodiscard]] int iterations() const { return _iterations; }

private:
    int _iterations;
};

// Compares without stopping at the first difference.
[[nodiscard]] bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

} // namespace kavex::server
