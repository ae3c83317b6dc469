// SPDX-License-Identifier: MIT
#include "infrastructure/dto/ChatInfoDto.h"

#include "core/Hash.h"
#include "core/JsonReader.h"
#include "core/JsonWriter.h"

namespace kavex {

// Converts a chat entry between the backend's JSON and a plain record, and hashes that record. All
// four members are required texts, and the dates pass through unparsed in both directions.
ChatInfoDto ChatInfoDto::fromJson(const QJsonObject& json) {
    const JsonReader in(json, QStringLiteral("ChatInfoDto"));
    // The values fill the struct by position, and all are QString, so a changed order would still
    // compile.
    return {in.requireString(QStringLiteral("id")), in.requireString(QStringLiteral("name")),
            in.requireString(QStringLiteral("createdAt")),
            in.requireString(QStringLiteral("updatedAt"))};
}

QByteArray ChatInfoDto::toJson() const {
    return JsonWriter()
        .add(u"id", id)
        .add(u"name", name)
        .add(u"createdAt", createdAt)
        .add(u"updatedAt", updatedAt)
        .toJson();
}

size_t qHash(const ChatInfoDto& v, size_t seed) {
    return hashing::record(u"ChatInfoDto", seed, v.id, v.name, v.createdAt, v.updatedAt);
}

} // namespace kavex
