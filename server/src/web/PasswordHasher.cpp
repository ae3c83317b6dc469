// SPDX-License-Identifier: MIT
#include "web/PasswordHasher.h"

#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace kavex::server {

namespace {

// Turns passwords into salted PBKDF2 digests and checks them again. Setting and checking go
// through one derivation, which takes the salt and iteration count from the account when checking.
// The spend methods run the same derivation and drop the result.
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, kDigestBytes);
}

} // namespace

bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Collects the differing bits of every byte pair; it stays 0 only when all pairs are equal.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

void PasswordHasher::setPassword(AccountRecord& account, const QString& password) const {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // Fills whole 32-bit words, 16 / 4 = 4 of them, so the salt size must stay a multiple of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          kSaltBytes / int(sizeof(quint32)));
    account.passwordSalt = salt;
    account.passwordIterations = _iterations;
    account.passwordHash = derive(password, salt, _iterations);
}

bool PasswordHasher::verify(const AccountRecord& account, const QString& password) const {
    // An account without a digest matches no password.
    if (account.passwordIterations <= 0 || account.passwordSalt.isEmpty()) {
        return false;
    }
    return constantTimeEquals(derive(password, account.passwordSalt, account.passwordIterations),
                              account.passwordHash);
}

void PasswordHasher::spendVerificationTime(const QString& password) const {
    spendIterations(password, _iterations);
}

void PasswordHasher::spendIterations(const QString& password, int iterations) const {
    if (iterations > 0) {
        (void)derive(password, QByteArray(kSaltBytes, '\0'), iterations);
    }
}

} // namespace kavex::server
