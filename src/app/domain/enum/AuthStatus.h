// SPDX-License-Identifier: MIT
#pragma once

namespace kavex {

// Derived afresh from the two stored identities whenever it is asked for; never stored.
enum class AuthStatus { loggedIn, loggedOut, skippedLogin };

} // namespace kavex
