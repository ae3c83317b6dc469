// SPDX-License-Identifier: MIT
#pragma once

#include "infrastructure/dto/ImageDto.h"
#include "infrastructure/dto/MessageResponseDto.h"

#include <QList>

#include <optional>

namespace kavex {

// One query on the streaming channel; the channel builds its wire body field by field.
struct MessageRequestDto {
    QString prompt;
    QString userId;
    QString model;
    QString sourceType = QStringLiteral("mac");
    std::optional<ImageDto> image;
    std::optional<QString> chatId;     // absent for a new conversation
    QList<MessageResponseDto> history; // earlier pairs, oldest first

    bool operator==(const MessageRequestDto&) const = default;
};

size_t qHash(const MessageRequestDto& value, size_t seed = 0);

} // namespace kavex
