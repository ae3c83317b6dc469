// SPDX-License-Identifier: MIT
#pragma once

namespace kavex {

enum class OAuthState { notAuthorized, authorized };

} // namespace kavex
