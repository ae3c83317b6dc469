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
};

} // namespace kavex
