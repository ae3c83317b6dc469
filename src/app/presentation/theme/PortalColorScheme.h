// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QVariant>

#include <optional>

namespace kavex {

// The desktop's colour preference as the XDG desktop portal tells it: the setting
// "color-scheme" of the namespace "org.freedesktop.appearance", read once over the session
// bus and followed through the portal's SettingChanged signal. Without a session bus or a
// portal it stays silent, and the caller keeps its own guess.
class PortalColorScheme : public QObject {
    Q_OBJECT

public:
    explicit PortalColorScheme(QObject* parent = nullptr);

    // The portal's value (1 prefers dark, 2 prefers light, 0 has no preference), possibly
    // wrapped in D-Bus variants: dark, light, or nothing for no preference or a value that
    // is not one of these.
    [[nodiscard]] static std::optional<bool> darkFromValue(const QVariant& value);

signals:
    // Nothing: the desktop states no preference.
    void preferenceChanged(std::optional<bool> dark);

private slots:
    void _onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void _read();
};

} // namespace kavex
