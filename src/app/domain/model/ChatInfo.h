// SPDX-License-Identifier: MIT
#pragma once

#include "core/DateTime.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace kavex {

// One chat in the history.
struct ChatInfo {
    QString id;
    QString name;
    DateTime createdAt;
    DateTime updatedAt;

    bool operator==(const ChatInfo&) const = default;

    // JSON form: all four keys required; dates kept as parsed (a text with a zone stays
    // UTC) and written back in ISO-8601 with milliseconds.
    static ChatInfo fromJson(const QJsonObject& json);
    [[nodiscard]] QByteArray toJson() const;
};

size_t qHash(const ChatInfo& value, size_t seed = 0);

} // namespace kavex
