// SPDX-License-Identifier: MIT
#include "http/HttpReplies.h"

#include <QJsonDocument>

namespace kavex::server::http {

QHttpServerResponse data(const QJsonValue& payload) {
    return QHttpServerResponse(QJsonObject{{QStringLiteral("data"), payload}});
}

QHttpServerResponse error(Status status, const QString& message) {
    return QHttpServerResponse(QJsonObject{{QStringLiteral("error"), message}}, status);
}

std::variant<QJsonObject, QHttpServerResponse> jsonBody(const QHttpServerRequest& request,
                                                        qsizetype limit) {
    const QByteArray body = request.body();
    if (body.size() > limit) {
        return error(Status::PayloadTooLarge, QStringLiteral("the body is larger than 1 MiB"));
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return error(Status::BadRequest,
                     QStringLiteral("the body is not JSON: ") + parseError.errorString());
    }
    if (!document.isObject()) {
        return error(Status::BadRequest, QStringLiteral("the body must be a JSON object"));
    }
    return document.object();
}

} // namespace kavex::server::http
