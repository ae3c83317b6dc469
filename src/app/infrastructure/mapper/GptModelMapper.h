// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/GptModel.h"
#include "infrastructure/dto/GptModelDto.h"

#include <optional>

namespace kavex {

// Copies a model's fields between the wire record and the domain object, in both directions.
class GptModelMapper {
public:
    static GptModel fromDto(const GptModelDto& d) {
        return {d.title, d.id, d.svg, d.stars, d.take, d.deprecated, d.image, d.description};
    }
    // An empty optional stays empty.
    static std::optional<GptModel> fromDto(const std::optional<GptModelDto>& dto) {
        return dto ? std::optional(fromDto(*dto)) : std::nullopt;
    }
    static GptModelDto toDto(const GptModel& m) {
        // Filled by position: description comes before deprecated here, the reverse of fromDto.
        return {m.title, m.id, m.svg, m.stars, m.take, m.description, m.image, m.deprecated};
    }
};

} // namespace kavex
