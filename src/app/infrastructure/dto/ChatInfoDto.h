// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace kavex {

// One chat as the backend lists it; the dates stay texts until the mapper reads them.
struct ChatInfoDto {
    QString id;
    QString name;
    QString createdAt;
    QString updatedAt;

    bool operator==(const ChatInfoDto&) const = default;

    static ChatInfoDto fromJson(const QJsonObject& json);
    [[nodiscard]] QByteArray toJson() const;
};

size_t qHash(const ChatInfoDto& value, size_t seed = 0);

} // namespace kavex
