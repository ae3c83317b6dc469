// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/theme/AppThemeManager.h"

#include <memory>

namespace kavex {

class PreferenceStore;

// Reads the stored appearance from the preference store, for the theme builder.
[[nodiscard]] StoredThemeReader themePreferenceReader(std::shared_ptr<PreferenceStore> store);
// Stores the appearance chosen on the settings page under the same key.
[[nodiscard]] StoredThemeWriter themePreferenceWriter(std::shared_ptr<PreferenceStore> store);

} // namespace kavex
