// SPDX-License-Identifier: MIT
#include "main/ThemePreference.h"

#include "infrastructure/storage/PreferenceStore.h"
#include "presentation/theme/StoredThemeMode.h"

namespace kavex {

StoredThemeReader themePreferenceReader(std::shared_ptr<PreferenceStore> store) {
    return [store = std::move(store)]() -> QCoro::Task<std::optional<QString>> {
        co_return store->getString(QString::fromLatin1(kAppThemePreferenceKey));
    };
}

StoredThemeWriter themePreferenceWriter(std::shared_ptr<PreferenceStore> store) {
    return [store = std::move(store)](const QString& text) {
        QCoro::Task<> writing = store->setString(QString::fromLatin1(kAppThemePreferenceKey), text);
        Q_UNUSED(writing); // runs on by itself; a failed write only loses the choice
    };
}

} // namespace kavex
