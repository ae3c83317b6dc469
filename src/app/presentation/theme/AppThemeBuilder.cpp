// SPDX-License-Identifier: MIT
#include "presentation/theme/AppThemeBuilder.h"

#include "presentation/theme/AppTheme.h"
#include "presentation/theme/StoredThemeMode.h"

#include <QPainter>
#include <QVBoxLayout>

namespace kavex {

// Wires a theme manager to an animated theme hosted by this widget: a palette change becomes the
// theme's new target, and a mode change is passed along. The manager has to be created first,
// because the theme's initial palette is read from it. The first show starts the manager with the
// stored-mode reader.
AppThemeBuilder::AppThemeBuilder(AppThemeMode startMode, QWidget* parent)
    : QWidget(parent)
    , _startMode(startMode)
    , _manager(new AppThemeManager(this))
    , _theme(new AppTheme(this, _manager->palette())) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(_manager, &AppThemeManager::paletteChanged, _theme,
            [this] { _theme->setTarget(_manager->palette()); });
    connect(_manager, &AppThemeManager::modeChanged, _theme, &AppTheme::setMode);
}

// Call this before the first show; a reader set later is not used.
void AppThemeBuilder::setStoredThemeReader(StoredThemeReader reader) {
    _reader = std::move(reader);
}

void AppThemeBuilder::setStoredThemeWriter(StoredThemeWriter writer) {
    _writer = std::move(writer);
}

void AppThemeBuilder::chooseMode(AppThemeMode mode) {
    _manager->setMode(mode);
    if (_writer) {
        _writer(encodeStoredThemeMode(mode));
    }
}

AppThemeBuilder* AppThemeBuilder::of(const QWidget* widget) {
    const AppTheme* theme = AppTheme::of(widget);
    return theme != nullptr ? qobject_cast<AppThemeBuilder*>(theme->host()) : nullptr;
}

void AppThemeBuilder::setContent(QWidget* content) {
    if (_content == content) {
        return;
    }
    // The previous content is destroyed, not handed back. The QPointer is null if it was already
    // deleted elsewhere.
    delete _content;
    _content = content;
    if (content != nullptr) {
        layout()->addWidget(content);
    }
}

void AppThemeBuilder::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Hiding and showing again does not read the stored mode a second time.
    if (!_initialized) {
        _initialized = true;
        _manager->initialize(_reader);
    }
}

void AppThemeBuilder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), _theme->colors().backgroundWhite);
}

} // namespace kavex
