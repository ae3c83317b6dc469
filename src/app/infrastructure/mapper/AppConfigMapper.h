// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/AppConfig.h"
#include "infrastructure/dto/AppConfigDto.h"

namespace kavex {

// Carries the backend's contactFormShowIn value unchanged into the domain configuration.
class AppConfigMapper {
public:
    static AppConfig fromDto(const AppConfigDto& dto) { return {dto.contactFormShowIn}; }
};

} // namespace kavex
