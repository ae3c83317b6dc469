// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/ChatInfo.h"
#include "infrastructure/dto/ChatInfoDto.h"

namespace kavex {

class ChatInfoMapper {
public:
    // Dates are read from ISO-8601 and shown in local time; a bad date raises FormatError.
    static ChatInfo fromDto(const ChatInfoDto& dto) {
        return {dto.id, dto.name, DateTime::parseIso8601(dto.createdAt).toLocal(),
                DateTime::parseIso8601(dto.updatedAt).toLocal()};
    }
    // The chat a question/answer pair carries: dates kept as sent (a text with a zone
    // stays UTC), so that the pair goes back to the backend as it came; a bad date raises
    // FormatError.
    static ChatInfo fromPairDto(const ChatInfoDto& dto) {
        return {dto.id, dto.name, DateTime::parseIso8601(dto.createdAt),
                DateTime::parseIso8601(dto.updatedAt)};
    }
    // Dates in ISO-8601 with milliseconds.
    static ChatInfoDto toDto(const ChatInfo& chat) {
        return {chat.id, chat.name, chat.createdAt.toIso8601(), chat.updatedAt.toIso8601()};
    }
};

} // namespace kavex
