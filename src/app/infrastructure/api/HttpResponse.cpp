// SPDX-License-Identifier: MIT
#include "infrastructure/api/HttpResponse.h"

#include "core/Errors.h"

#include <QJsonObject>

namespace kavex {

// Looks up headers and the "data" envelope in a decoded answer; a missing header gives an empty
// optional, while a missing envelope throws.
std::optional<QByteArray> HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

QJsonValue HttpResponse::data() const {
    const QJsonValue value = body.toObject().value(QStringLiteral("data"));
    // An explicit null under "data" is returned as a value; only an absent member throws.
    if (!body.isObject() || value.isUndefined()) {
        throw TypeError(QStringLiteral("The response has no \"data\" member"));
    }
    return value;
}

} // namespace kavex
