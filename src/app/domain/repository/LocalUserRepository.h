// SPDX-License-Identifier: MIT
#pragma once

#include "core/Stream.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kavex {

// The two stored identities: the account id and the anonymous temporary id.
class LocalUserRepository {
public:
    virtual ~LocalUserRepository() = default;
    [[nodiscard]] virtual std::optional<QString> getRealUserId() const = 0;
    virtual QCoro::Task<> setRealUserId(std::optional<QString> id) = 0;
    [[nodiscard]] virtual std::optional<QString> getTempUserId() const = 0;
    virtual QCoro::Task<> setTempUserId(QString id) = 0;
    [[nodiscard]] virtual Stream<std::optional<QString>> realUserIdStream() = 0;
    [[nodiscard]] virtual Stream<std::optional<QString>> tempUserIdStream() = 0;
};

} // namespace kavex
