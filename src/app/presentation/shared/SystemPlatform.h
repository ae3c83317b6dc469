// SPDX-License-Identifier: MIT
#pragma once

namespace kavex {

// The visual platform style a control imitates; it selects the look of the busy indicator.
enum class SystemPlatform { system, ios, android };

} // namespace kavex
