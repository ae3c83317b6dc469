// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/theme/AppThemeMode.h"

#include <QString>

#include <optional>

namespace kavex {

// The preference key whose text holds the chosen appearance.
inline constexpr char kAppThemePreferenceKey[] = "app_theme_key";

// Reads the stored appearance text: a JSON object whose "app_theme" member is "dark",
// "light" or anything else (meaning: follow the system). Gives nothing when the text is
// absent, too long or not a JSON object, so the caller keeps its current mode.
[[nodiscard]] std::optional<AppThemeMode> decodeStoredThemeMode(const std::optional<QString>& text);
// The text to store for a mode, which decodeStoredThemeMode reads back as that mode.
[[nodiscard]] QString encodeStoredThemeMode(AppThemeMode mode);

} // namespace kavex
