// SPDX-License-Identifier: MIT
#pragma once

#include <QHttpServerRequest>
#include <QMap>
#include <QString>

namespace kavex::server {

// Fields of an application/x-www-form-urlencoded body ("+" is a space).
[[nodiscard]] QMap<QString, QString> parseForm(const QByteArray& body);
// One cookie's value from the request's Cookie header, or empty.
[[nodiscard]] QString cookieValue(const QHttpServerRequest& request, const QByteArray& name);

} // namespace kavex::server
