// SPDX-License-Identifier: MIT
#include "http/HttpReplies.h"

#include <QJsonDocument>

namespace kavex::server::http {

// Builds the JSON answers of the REST routes and reads their request bodies. The failures here all
// start from error(): tooManyRequests() adds a header to it, and jsonBody() returns it in place of
// the object. A caller tells the outcomes of jsonBody() apart by the type the variant holds and
// can send a failure on as it is.
QHttpServerResponse data(const QJsonValue& payload) {
    return QHttpServerResponse(QJsonObject{{QStringLiteral("data"), payload}});
}

QHttpServerResponse error(Status status, const QString& message) {
    return QHttpServerResponse(QJsonObject{{QStringLiteral("error"), message}}, status);
}

QHttpServerResponse tooManyRequests(int retryAfterSeconds) {
    QHttpServerResponse response =
        error(Status::TooManyRequests, QStringLiteral("too many requests; try again later"));
    response.setHeader("Retry-After", QByteArray::number(retryAfterSeconds));
    return response;
}

std::variant<QJsonObject, QHttpServerResponse> jsonBody(const QHttpServerRequest& request,
                                                        qsizetype limit) {
    QByteArray contentType;
    for (const auto& [name, value] : request.headers()) {
        if (name.compare("content-type", Qt::CaseInsensitive) == 0) {
            // Parameters are cut off, so "Application/JSON; charset=utf-8" passes. Of repeated
            // headers the last one counts, and a request without any gets the 415.
            contentType = value.split(';').front().trimmed().toLower();
        }
    }
    if (contentType != "application/json") {
        return error(Status::UnsupportedMediaType,
                     QStringLiteral("the body must be sent as application/json"));
    }
    const QByteArray body = request.body();
    // Checked before parsing, so no work goes into an oversized body; exactly the limit still
    // passes.
    if (body.size() > limit) {
        return error(Status::PayloadTooLarge, QStringLiteral("the body is larger than 1 MiB"));
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return error(Status::BadRequest,
                     QStringLiteral("the body is not JSON: ") + parseError.errorString());
    }
    // A top-level array is valid JSON too, but callers look up fields by name.
    if (!document.isObject()) {
        return error(Status::BadRequest, QStringLiteral("the body must be a JSON object"));
    }
    return document.object();
}

} // namespace kavex::server::http
