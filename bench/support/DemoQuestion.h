// SPDX-License-Identifier: MIT
#pragma once

#include "socketio/Value.h"

#include <QString>

namespace kavex::bench {

// The "/query" payload of question `number` from load client `connection` to the demo
// model, under a guest id of its own ("temp-user-c" + `idPrefix` + the connection).
inline sio::Value demoQuestion(const QString& idPrefix, int connection, int number) {
    return sio::Object{
        {"body",
         sio::Object{
             {"prompt", QStringLiteral("Вопрос %1 от клиента %2").arg(number).arg(connection)},
             {"model", "kavex-demo"},
             {"userId", QStringLiteral("temp-user-c%1%2").arg(idPrefix).arg(connection)},
             {"chatId", nullptr},
             {"sourceType", "mac"}}}};
}

} // namespace kavex::bench
