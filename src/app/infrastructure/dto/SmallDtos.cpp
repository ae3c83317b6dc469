// SPDX-License-Identifier: MIT
// The wire records with no serialised form of their own or a single field.
#include "core/Hash.h"
#include "core/JsonReader.h"
#include "infrastructure/dto/AppConfigDto.h"
#include "infrastructure/dto/MessageRequestDto.h"
#include "infrastructure/dto/UserInfoDto.h"

namespace kavex {

// Reads the small backend records from JSON and gives these and the request-side records their
// hashes, each built from a type name, the seed and the record's fields.
UserInfoDto UserInfoDto::fromJson(const QJsonObject& json) {
    const JsonReader in(json, QStringLiteral("UserInfoDto"));
    // Filled by position, so the order here has to follow the struct: email, then name.
    return {in.optionalString(QStringLiteral("email")), in.optionalString(QStringLiteral("name"))};
}

AppConfigDto AppConfigDto::fromJson(const QJsonObject& json) {
    const JsonReader in(json, QStringLiteral("AppConfigDto"));
    return {in.requireInteger(QStringLiteral("contactFormShowIn"))};
}

size_t qHash(const UserInfoDto& v, size_t seed) {
    return hashing::record(u"UserInfoDto", seed, v.email, v.name);
}

size_t qHash(const AppConfigDto& v, size_t seed) {
    return hashing::record(u"AppConfigDto", seed, v.contactFormShowIn);
}

size_t qHash(const ImageDto& v, size_t seed) {
    return hashing::record(u"ImageDto", seed, v.image, v.fileName);
}

// Takes in the same seven fields that the defaulted operator== compares, picture bytes and history
// included, so equal requests hash alike.
size_t qHash(const MessageRequestDto& v, size_t seed) {
    return hashing::record(u"MessageRequestDto", seed, v.prompt, v.userId, v.model, v.sourceType,
                           v.image, v.chatId, v.history);
}

} // namespace kavex
