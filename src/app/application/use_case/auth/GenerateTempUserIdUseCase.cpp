// SPDX-License-Identifier: MIT
#include "application/use_case/auth/GenerateTempUserIdUseCase.h"

#include <QRandomGenerator>

namespace kavex {

QString GenerateTempUserIdUseCase::format(qint64 millisSinceEpoch, quint32 random)
{
    return QStringLiteral("temp-user-c") + QString::number(millisSinceEpoch, 36)
           + QString::number(random % 1'000'000, 36).rightJustified(6, QLatin1Char('0'));
}

QCoro::Task<QString> GenerateTempUserIdUseCase::execute()
{
    const QString id = format(QDateTime::currentMSecsSinceEpoch(), QRandomGenerator::system()->bounded(1'000'000U));
    co_await _users->setTempUserId(id);
    co_return id;
}

} // namespace kavex
