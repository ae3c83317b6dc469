// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/theme/AppThemeData.h"
#include "presentation/theme/AppThemeMode.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace kavex {

class SystemColorScheme;

// Reads the stored appearance text (the value under kAppThemePreferenceKey), or nothing.
using StoredThemeReader = std::function<QCoro::Task<std::optional<QString>>()>;
// Stores the appearance text the reader gives back.
using StoredThemeWriter = std::function<void(const QString&)>;

// Decides which palette is current: from the mode, and in system mode from the desktop's
// brightness. Publishes a change only when the chosen palette really changes.
class AppThemeManager : public QObject {
    Q_OBJECT

public:
    explicit AppThemeManager(QObject* parent = nullptr);
    ~AppThemeManager() override;

    // Starts in light mode, then reads the stored mode through the reader (when given) and
    // applies it as soon as it arrives. A reader that fails leaves light mode in place.
    QCoro::Task<> initialize(StoredThemeReader reader);
    // Applies stored text at once; absent or unreadable text changes nothing.
    void applyStoredTheme(const std::optional<QString>& text);

    [[nodiscard]] AppThemeMode mode() const { return _mode; }
    void setMode(AppThemeMode mode);

    [[nodiscard]] bool usesDarkPalette() const;
    [[nodiscard]] const AppThemeData& palette() const;
    [[nodiscard]] SystemColorScheme& systemColorScheme() { return *_system; }

    // One getter per token: the token's colour in the current mode.
#define KAVEX_THEME_GETTER(name)                                                                   \
    [[nodiscard]] QColor _##name() const {                                                         \
        return palette().name;                                                                     \
    }
    KAVEX_THEME_TOKENS(KAVEX_THEME_GETTER)
#undef KAVEX_THEME_GETTER

signals:
    void modeChanged(kavex::AppThemeMode mode);
    void paletteChanged();

private:
    void _publishIfChanged(bool wasDark);

    SystemColorScheme* _system;
    AppThemeMode _mode = AppThemeMode::light;
};

} // namespace kavex
