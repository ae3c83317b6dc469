// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <functional>

namespace kavex {

// Whether the desktop prefers dark colours, and when that changes. Qt 6.4 has no colour
// scheme hint, so the default probe reads the lightness of the application palette's
// window colour, which the platform theme sets from the desktop's preference.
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

signals:
    void darkChanged(bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Probe _probe;
    bool _dark = false;
};

} // namespace kavex
