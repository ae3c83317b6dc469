// SPDX-License-Identifier: MIT
#include "infrastructure/dto/MessageResponseDto.h"

#include "core/Hash.h"
#include "core/JsonReader.h"
#include "core/JsonWriter.h"

namespace kavex {

// Converts a stored question/answer pair between the backend's JSON and the in-memory record.
// Reading goes through JsonReader, which tells required keys from optional ones; writing uses the
// same keys, so a pair that was read can be sent again as history.
MessageResponseDto MessageResponseDto::fromJson(const QJsonObject& json) {
    const JsonReader in(json, QStringLiteral("MessageResponseDto"));
    MessageResponseDto dto;
    dto.id = in.requireInteger(QStringLiteral("id"));
    dto.question = in.requireString(QStringLiteral("question"));
    dto.response = in.requireString(QStringLiteral("response"));
    dto.imageUrl = in.optionalString(QStringLiteral("image_url"));
    // A pair without a chat leaves chatInfo empty.
    if (auto chat = in.optionalObject(QStringLiteral("chatInfo"))) {
        dto.chatInfo = ChatInfoDto::fromJson(*chat);
    }
    return dto;
}

// chatInfo is added raw because ChatInfoDto::toJson() already returns encoded bytes.
QByteArray MessageResponseDto::toJson() const {
    return JsonWriter()
        .add(u"id", id)
        .add(u"question", question)
        .add(u"response", response)
        .add(u"image_url", imageUrl ? QJsonValue(*imageUrl) : QJsonValue(QJsonValue::Null))
        .addRaw(u"chatInfo", chatInfo ? chatInfo->toJson() : QByteArrayLiteral("null"))
        .toJson();
}

size_t qHash(const MessageResponseDto& v, size_t seed) {
    return hashing::record(u"MessageResponseDto", seed, v.id, v.question, v.response, v.imageUrl,
                           v.chatInfo);
}

} // namespace kavex
