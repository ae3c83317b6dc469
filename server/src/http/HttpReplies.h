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

// 429 with the seconds to wait.
[[nodiscard]] QHttpServerResponse tooManyRequests(int retryAfterSeconds);

// The request's body as a JSON object within the size limit, or the 400/413/415 answer.
// Only a body declared as JSON is read, so that a page of another site cannot send one
// without the browser asking us first (which we never allow).
[[nodiscard]] std::variant<QJsonObject, QHttpServerResponse>
jsonBody(const QHttpServerRequest& request, qsizetype limit);

} // namespace kavex::server::http
