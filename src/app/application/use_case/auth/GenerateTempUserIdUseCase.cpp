// SPDX-License-Identifier: MIT
#include "application/use_case/auth/GenerateTempUserIdUseCase.h"

namespace kavex {

// Builds an anonymous id from a fixed prefix and random digits, and stores it before handing it
// out.
QString GenerateTempUserIdUseCase::make(QRandomGenerator& random) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString id = QStringLiteral("temp-user-c");
    for (int i = 0; i < kRandomDigits; ++i) {
        // bounded(36U) yields 0 to 35, so the string's terminating null is never picked.
        id.append(QLatin1Char(kDigits[random.bounded(36U)]));
    }
    return id;
}

QCoro::Task<QString> GenerateTempUserIdUseCase::execute() {
    const QString id = make(*QRandomGenerator::system());
    co_await _users->setTempUserId(id);
    co_return id;
}

} // namespace kavex
