// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/MessageResponse.h"
#include "infrastructure/dto/MessageResponseDto.h"
#include "infrastructure/mapper/ChatInfoMapper.h"

namespace kavex {

// Maps a question/answer pair between the wire record and the domain model, leaving its optional
// chat to ChatInfoMapper.
class MessageResponseMapper {
public:
    static MessageResponse fromDto(const MessageResponseDto& dto) {
        std::optional<ChatInfo> chat;
        if (dto.chatInfo) {
            // Not fromDto: dates turned to local time would change what toDto() later sends back.
            chat = ChatInfoMapper::fromPairDto(*dto.chatInfo);
        }
        return {.id = dto.id,
                .question = dto.question,
                .response = dto.response,
                .chatInfo = chat,
                .imageUrl = dto.imageUrl};
    }
    static MessageResponseDto toDto(const MessageResponse& model) {
        std::optional<ChatInfoDto> chat;
        if (model.chatInfo) {
            chat = ChatInfoMapper::toDto(*model.chatInfo);
        }
        // Designated initialisers must follow the declaration order, and this struct has imageUrl
        // before chatInfo, unlike the domain model.
        return {.id = model.id,
                .question = model.question,
                .response = model.response,
                .imageUrl = model.imageUrl,
                .chatInfo = chat};
    }
};

} // namespace kavex
