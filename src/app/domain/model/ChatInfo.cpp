// SPDX-License-Identifier: MIT
#include "domain/model/ChatInfo.h"

#include "core/Hash.h"
#include "core/JsonReader.h"
#include "core/JsonWriter.h"

namespace kavex {

ChatInfo ChatInfo::fromJson(const QJsonObject& json) {
    const JsonReader in(json, QStringLiteral("ChatInfo"));
    return {in.requireString(QStringLiteral("id")), in.requireString(QStringLiteral("name")),
            DateTime::parseIso8601(in.requireString(QStringLiteral("createdAt"))),
            DateTime::parseIso8601(in.requireString(QStringLiteral("updatedAt")))};
}

QByteArray ChatInfo::toJson() const {
    return JsonWriter()
        .add(u"id", id)
        .add(u"name", name)
        .add(u"createdAt", createdAt.toIso8601())
        .add(u"updatedAt", updatedAt.toIso8601())
        .toJson();
}

size_t qHash(const ChatInfo& value, size_t seed) {
    return hashing::record(u"ChatInfo", seed, value.id, value.name, value.createdAt,
                           value.updatedAt);
}

} // namespace kavex
