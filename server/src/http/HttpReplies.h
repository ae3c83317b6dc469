// SPDX-License-Identifier: MIT
#pragma once

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonObject>

#include <variant>

namespace kavex::server::http {

using Status = QHttpServerResponse::StatusCode;

// {"data": payload}: the envelope of every REST answer the client reads.
[[nodiscard]] QHttpServerResponse data(const QJsonValue& payload);
// {"error": message} with the status.
[[nodiscard]] QHttpServerResponse error(Status status, const QString& message);

// The request's body as a JSON object within the size limit, or the 400/413 answer.
[[nodiscard]] std::variant<QJsonObject, QHttpServerResponse>
jsonBody(const QHttpServerRequest& request, qsizetype limit);

} // namespace kavex::server::http
