// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <functional>
#include <optional>

namespace kavex {

// Whether the desktop prefers dark colours, and when that changes. Qt 6.4 has no colour
// scheme hint: the default probe takes the XDG desktop portal's colour scheme when the
// portal states one, and otherwise the lightness of the application palette's window
// colour, which the platform theme sets from the desktop's preference.
class SystemColorScheme : public QObject {
    Q_OBJECT

public:
    using Probe = std::function<bool()>;

    explicit SystemColorScheme(QObject* parent = nullptr);

    [[nodiscard]] bool isDark() const { return _dark; }
    // Replaces the probe (tests, other platforms) and reads it again.
    void setProbe(Probe probe);
    // Reads the probe again; emits darkChanged when the answer differs.
    void refresh();

    [[nodiscard]] static bool paletteLooksDark();
    // What the portal says (nothing: no preference); the default probe follows it at once.
    void setPortalPreference(std::optional<bool> dark);
    [[nodiscard]] std::optional<bool> portalPreference() const { return _portalDark; }

signals:
    void darkChanged(bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool _defaultProbe() const;

    Probe _probe;
    bool _dark = false;
    std::optional<bool> _portalDark;
};

} // namespace kavex
