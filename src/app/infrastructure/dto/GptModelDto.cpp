// SPDX-License-Identifier: MIT
#include "infrastructure/dto/GptModelDto.h"

#include "core/Hash.h"
#include "core/JsonReader.h"
#include "core/JsonWriter.h"

namespace kavex {

// Reads a model from JSON, writes it back under the same keys and hashes it. Reading goes through
// JsonReader, which is given the type name along with the object. Required members are read first,
// then the ones with a fallback.
GptModelDto GptModelDto::fromJson(const QJsonObject& json) {
    const JsonReader in(json, QStringLiteral("GptModelDto"));
    GptModelDto dto;
    dto.title = in.requireString(QStringLiteral("title"));
    dto.id = in.requireString(QStringLiteral("id"));
    dto.svg = in.requireString(QStringLiteral("svg"));
    // Read as a number because stars is a double and may have a fraction, whereas take is a whole
    // number.
    dto.stars = in.requireNumber(QStringLiteral("stars"));
    dto.take = in.requireInteger(QStringLiteral("take"));
    dto.description = in.optionalString(QStringLiteral("description"));
    dto.image = in.optionalBool(QStringLiteral("image"), false);
    dto.deprecated = in.optionalBool(QStringLiteral("deprecated"), false);
    return dto;
}

QByteArray GptModelDto::toJson() const {
    // A model without a description gets an explicit null, so the output has the same eight keys
    // for every model.
    return JsonWriter()
        .add(u"title", title)
        .add(u"id", id)
        .add(u"svg", svg)
        .add(u"stars", stars)
        .add(u"take", take)
        .add(u"description", description ? QJsonValue(*description) : QJsonValue(QJsonValue::Null))
        .add(u"image", image)
        .add(u"deprecated", deprecated)
        .toJson();
}

size_t qHash(const GptModelDto& v, size_t seed) {
    return hashing::record(u"GptModelDto", seed, v.title, v.id, v.svg, v.stars, v.take,
                           v.description, v.image, v.deprecated);
}

} // namespace kavex
