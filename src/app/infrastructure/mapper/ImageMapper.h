// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/ImageModel.h"
#include "infrastructure/dto/ImageDto.h"

namespace kavex {

// Copies an attached picture's bytes and file name into the record a query carries.
class ImageMapper {
public:
    static ImageDto toDto(const ImageModel& model) { return {model.image, model.fileName}; }
};

} // namespace kavex
