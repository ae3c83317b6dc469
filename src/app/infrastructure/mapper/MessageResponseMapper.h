// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/MessageResponse.h"
#include "infrastructure/mapper/ChatInfoMapper.h"
#include "infrastructure/dto/MessageResponseDto.h"

namespace kavex {

class MessageResponseMapper {
public:
    static MessageResponse fromDto(const MessageResponseDto& dto) {
        std::optional<ChatInfo> chat;
        if (dto.chatInfo) {
            chat = ChatInfoMapper::fromPairDto(*dto.chatInfo);
        }
        return {dto.id, dto.question, dto.response, chat, dto.imageUrl};
    }
    static MessageResponseDto toDto(const MessageResponse& model) {
        std::optional<ChatInfoDto> chat;
        if (model.chatInfo) {
            chat = ChatInfoMapper::toDto(*model.chatInfo);
        }
        return {model.id, model.question, model.response, model.imageUrl, chat};
    }
};

} // namespace kavex
