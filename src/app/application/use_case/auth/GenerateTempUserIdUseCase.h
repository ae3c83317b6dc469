// SPDX-License-Identifier: MIT
#pragma once

#include "domain/repository/LocalUserRepository.h"

#include <QDateTime>

#include <memory>

namespace kavex {

// A new anonymous identity, stored before it is returned:
// "temp-user-c" + milliseconds since the epoch in base 36 + six base-36 random digits.
class GenerateTempUserIdUseCase {
public:
    explicit GenerateTempUserIdUseCase(std::shared_ptr<LocalUserRepository> users)
        : _users(std::move(users))
    {
    }
    QCoro::Task<QString> execute();

    // `random` below 1,000,000. The random part comes from the system's cryptographic
    // generator, so ids made in the same millisecond are not predictable from each other.
    [[nodiscard]] static QString format(qint64 millisSinceEpoch, quint32 random);

private:
    std::shared_ptr<LocalUserRepository> _users;
};

} // namespace kavex
