// SPDX-License-Identifier: MIT
#include "presentation/theme/AppThemeManager.h"

#include "presentation/theme/StoredThemeMode.h"
#include "presentation/theme/SystemColorScheme.h"

#include <QLoggingCategory>
#include <QPointer>

#include <exception>

namespace kavex {
namespace {
// Turns the chosen mode and the desktop's brightness into one current palette. Stored text goes
// through setMode(), while desktop changes come in by signal. Both end in _publishIfChanged(),
// which compares the darkness before the change with the darkness now.
Q_LOGGING_CATEGORY(lcThemeManager, "kavex.theme")
} // namespace

AppThemeManager::AppThemeManager(QObject* parent)
    : QObject(parent)
    , _system(new SystemColorScheme(this)) {
    // darkChanged is sent only when the answer flips, so the value before it was !dark. In the two
    // fixed modes the desktop has no say in the palette.
    connect(_system, &SystemColorScheme::darkChanged, this, [this](bool dark) {
        if (_mode == AppThemeMode::system) {
            _publishIfChanged(!dark);
        }
    });
}

AppThemeManager::~AppThemeManager() = default;

QCoro::Task<> AppThemeManager::initialize(StoredThemeReader reader) {
    setMode(AppThemeMode::light);
    if (!reader) {
        co_return;
    }
    // The manager may be destroyed while the read is pending, so it is reached only through the
    // guarded pointer after the await.
    QPointer<AppThemeManager> self(this);
    std::optional<QString> text;
    try {
        text = co_await reader();
    } catch (const std::exception& error) {
        qCWarning(lcThemeManager) << "stored theme unreadable:" << error.what();
        co_return;
    }
    if (self) {
        self->applyStoredTheme(text);
    }
}

void AppThemeManager::applyStoredTheme(const std::optional<QString>& text) {
    if (const std::optional<AppThemeMode> stored = decodeStoredThemeMode(text)) {
        setMode(*stored);
    }
}

void AppThemeManager::setMode(AppThemeMode mode) {
    if (mode == _mode) {
        return;
    }
    // This must be read before _mode changes. Going from light to system on a light desktop then
    // emits modeChanged but no paletteChanged.
    const bool wasDark = usesDarkPalette();
    _mode = mode;
    emit modeChanged(mode);
    _publishIfChanged(wasDark);
}

bool AppThemeManager::usesDarkPalette() const {
    switch (_mode) {
    case AppThemeMode::dark:
        return true;
    case AppThemeMode::light:
        return false;
    case AppThemeMode::system:
        return _system->isDark();
    }
    return false;
}

const AppThemeData& AppThemeManager::palette() const {
    return usesDarkPalette() ? AppThemeData::dark() : AppThemeData::light();
}

void AppThemeManager::_publishIfChanged(bool wasDark) {
    if (usesDarkPalette() != wasDark) {
        emit paletteChanged();
    }
}

} // namespace kavex
