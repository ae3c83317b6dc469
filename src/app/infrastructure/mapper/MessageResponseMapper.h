// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/MessageResponse.h"
#include "infrastructure/dto/MessageResponseDto.h"

namespace kavex {

class MessageResponseMapper {
public:
    static MessageResponse fromDto(const MessageResponseDto& dto) {
        return {dto.id, dto.question, dto.response, dto.chatInfo, dto.imageUrl};
    }
    static MessageResponseDto toDto(const MessageResponse& model) {
        return {model.id, model.question, model.response, model.imageUrl, model.chatInfo};
    }
};

} // namespace kavex
