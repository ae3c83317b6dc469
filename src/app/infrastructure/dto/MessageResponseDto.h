// SPDX-License-Identifier: MIT
#pragma once

#include "infrastructure/dto/ChatInfoDto.h"

#include <optional>

namespace kavex {

// One stored question/answer pair as the backend sends it (and as the app sends the
// conversation's history back with a question).
struct MessageResponseDto {
    qint64 id = 0;
    QString question;
    QString response;
    std::optional<QString> imageUrl;
    std::optional<ChatInfoDto> chatInfo;

    bool operator==(const MessageResponseDto&) const = default;

    static MessageResponseDto fromJson(const QJsonObject& json);
    // Keys "id", "question", "response", "image_url", "chatInfo"; missing values as null.
    [[nodiscard]] QByteArray toJson() const;
};

size_t qHash(const MessageResponseDto& value, size_t seed = 0);

} // namespace kavex
