// SPDX-License-Identifier: MIT
#include "presentation/theme/SystemColorScheme.h"

#include "presentation/theme/PortalColorScheme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace kavex {

// Keeps the last known answer to whether the desktop is dark. Palette events, the portal's
// messages and a replaced probe all lead to refresh(), the one place that emits darkChanged. The
// first reading is taken here without a signal and before the portal can reply, so it rests on the
// application palette.
SystemColorScheme::SystemColorScheme(QObject* parent)
    : QObject(parent)
    , _probe([this] { return _defaultProbe(); }) {
    _dark = _probe();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
    auto* portal = new PortalColorScheme(this);
    connect(portal, &PortalColorScheme::preferenceChanged, this,
            &SystemColorScheme::setPortalPreference);
}

bool SystemColorScheme::_defaultProbe() const {
    // A portal answer of false also counts as an answer and wins over a dark palette.
    return _portalDark.value_or(paletteLooksDark());
}

void SystemColorScheme::setPortalPreference(std::optional<bool> dark) {
    _portalDark = dark;
    refresh();
}

void SystemColorScheme::setProbe(Probe probe) {
    // An empty probe brings back the default one, since calling an empty std::function throws.
    _probe = probe ? std::move(probe) : Probe([this] { return _defaultProbe(); });
    refresh();
}

void SystemColorScheme::refresh() {
    const bool dark = _probe();
    if (dark != _dark) {
        // Stored before the signal, so that a slot calling isDark() sees the new value.
        _dark = dark;
        emit darkChanged(dark);
    }
}

bool SystemColorScheme::paletteLooksDark() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return false;
    }
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255.
    return window.lightness() < 128;
}

bool SystemColorScheme::eventFilter(QObject* watched, QEvent* event) {
    // The palette change reaches the application object; a theme change reaches each
    // window. Reading the probe again is cheap, and refresh() drops repeats.
    const QEvent::Type type = event->type();
    if (type == QEvent::ApplicationPaletteChange || type == QEvent::ThemeChange) {
        refresh();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kavex
