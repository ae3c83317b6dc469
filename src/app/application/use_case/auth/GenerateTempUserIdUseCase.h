// SPDX-License-Identifier: MIT
#pragma once

#include "domain/repository/LocalUserRepository.h"

#include <QRandomGenerator>

#include <memory>

namespace kavex {

// A new anonymous identity, stored before it is returned: "temp-user-c" and 14 random
// lower-case base-36 digits (about 72 bits), 25 characters like the ids stored before.
// The id is all the backend knows of an anonymous user, so it must not be guessable.
class GenerateTempUserIdUseCase {
public:
    explicit GenerateTempUserIdUseCase(std::shared_ptr<LocalUserRepository> users)
        : _users(std::move(users)) {}
    QCoro::Task<QString> execute();

    static constexpr int kRandomDigits = 14;
    // execute() draws from the system's cryptographic generator; tests may pass another.
    [[nodiscard]] static QString make(QRandomGenerator& random);

private:
    std::shared_ptr<LocalUserRepository> _users;
};

} // namespace kavex
