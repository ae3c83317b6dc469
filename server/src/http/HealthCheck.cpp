// SPDX-License-Identifier: MIT
#include "http/HealthCheck.h"

#include <QHttpServer>
#include <QJsonObject>

namespace kavex::server {

namespace {

// Answers the health route from the draining flag first and the repository second, so a stopping
// instance says so without asking the database.
QHttpServerResponse status(const char* text, QHttpServerResponse::StatusCode code) {
    return {QJsonObject{{QStringLiteral("status"), QLatin1String(text)}}, code};
}

} // namespace

HealthCheck::HealthCheck(QHttpServer& http, Repository& repository)
    : _repository(repository) {
    using Status = QHttpServerResponse::StatusCode;
    using Method = QHttpServerRequest::Method;
    // The handler captures this, so the object must live as long as the server may call the route.
    http.route("/health", Method::Get | Method::Head, [this] {
        if (_draining) {
            return status("draining", Status::ServiceUnavailable);
        }
        if (!_repository.isReady()) {
            return status("database unavailable", Status::ServiceUnavailable);
        }
        return status("ok", Status::Ok);
    });
}

} // namespace kavex::server
