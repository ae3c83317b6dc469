// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace kavex {

// Identifiers and keys may be kept as two equal-length integer lists, {"a": […], "b": […]},
// whose element-wise XOR gives the character codes, so the whole value never stands in
// the settings file as plain text.
class XorText {
public:
    static QString decode(const QList<qint64>& a, const QList<qint64>& b, const QString& name);
    // Throws ConfigurationError naming `name` for anything but two integer lists.
    static QString decode(const QJsonObject& lists, const QString& name);
};

} // namespace kavex
