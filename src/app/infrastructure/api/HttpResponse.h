// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>

#include <optional>

namespace kavex {

// A successful (2xx) answer of the backend with its JSON body decoded.
struct HttpResponse {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QJsonValue body;

    // The first value of a header, compared without regard to case.
    [[nodiscard]] std::optional<QByteArray> header(const QByteArray& name) const;
    // The "data" member of an object body; TypeError when there is none.
    [[nodiscard]] QJsonValue data() const;
};

} // namespace kavex
