// SPDX-License-Identifier: MIT
#include "presentation/theme/SystemColorScheme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace kavex {

SystemColorScheme::SystemColorScheme(QObject* parent)
    : QObject(parent)
    , _probe(&SystemColorScheme::paletteLooksDark) {
    _dark = _probe();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
}

void SystemColorScheme::setProbe(Probe probe) {
    _probe = probe ? std::move(probe) : Probe(&SystemColorScheme::paletteLooksDark);
    refresh();
}

void SystemColorScheme::refresh() {
    const bool dark = _probe();
    if (dark != _dark) {
        _dark = dark;
        emit darkChanged(dark);
    }
}

bool SystemColorScheme::paletteLooksDark() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return false;
    }
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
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
