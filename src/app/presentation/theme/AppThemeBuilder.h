// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/theme/AppThemeManager.h"
#include "presentation/theme/AppThemeMode.h"

#include <QPointer>
#include <QWidget>

namespace kavex {

class AppTheme;

// Places the theme above its content: the manager picks the palette, the animated theme
// carries it to the widgets below. The stored mode is read when the builder is first shown.
class AppThemeBuilder : public QWidget {
    Q_OBJECT

public:
    // The start mode is kept for the record only: the builder always starts light and then
    // follows what is stored.
    explicit AppThemeBuilder(AppThemeMode startMode = AppThemeMode::light,
                             QWidget* parent = nullptr);

    void setStoredThemeReader(StoredThemeReader reader);
    void setStoredThemeWriter(StoredThemeWriter writer);
    // The user's choice: applied at once and stored for the next start.
    void chooseMode(AppThemeMode mode);
    // The builder whose theme paints the widget; none outside a themed window.
    [[nodiscard]] static AppThemeBuilder* of(const QWidget* widget);
    void setContent(QWidget* content);

    [[nodiscard]] QWidget* content() const { return _content; }
    [[nodiscard]] AppThemeManager& manager() { return *_manager; }
    [[nodiscard]] AppTheme& theme() { return *_theme; }
    [[nodiscard]] AppThemeMode startMode() const { return _startMode; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    AppThemeMode _startMode;
    AppThemeManager* _manager;
    AppTheme* _theme;
    StoredThemeReader _reader;
    StoredThemeWriter _writer;
    QPointer<QWidget> _content;
    bool _initialized = false;
};

} // namespace kavex
