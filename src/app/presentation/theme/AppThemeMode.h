// SPDX-License-Identifier: MIT
#pragma once

namespace kavex {

enum class AppThemeMode { light, dark, system };

} // namespace kavex
