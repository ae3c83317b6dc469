// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/UserInfo.h"
#include "infrastructure/dto/UserInfoDto.h"

namespace kavex {

// Joins a fetched profile with the user id given by the caller, since the profile record carries
// none.
class UserInfoMapper {
public:
    static UserInfo fromDto(const UserInfoDto& dto, const QString& userId) {
        return {userId, dto.email, dto.name};
    }
};

} // namespace kavex
