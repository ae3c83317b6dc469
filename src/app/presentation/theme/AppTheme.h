// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/theme/AppThemeData.h"
#include "presentation/theme/AppThemeMode.h"
#include "presentation/theme/AppThemeRoles.h"

#include <QObject>
#include <QPointer>

class QVariantAnimation;
class QWidget;

namespace kavex {

// The animated palette of one widget subtree. Widgets below the host read it through
// colorsOf(); a change of target moves the palette there over 200 ms on a linear curve
// and repaints the subtree on every step.
class AppTheme : public QObject {
    Q_OBJECT

public:
    static constexpr int kTransitionMs = 200;

    explicit AppTheme(QWidget* host, const AppThemeData& initial = AppThemeData::light());
    ~AppTheme() override;

    // The palette of the nearest theme at or above the widget; the light palette when there
    // is none.
    [[nodiscard]] static const AppThemeData& colorsOf(const QWidget* widget);
    [[nodiscard]] static AppTheme* of(const QWidget* widget);
    // What the colours are for (text, surfaces, drawer …) under the same palette.
    [[nodiscard]] static AppThemeRoles rolesOf(const QWidget* widget) {
        return AppThemeRoles::of(colorsOf(widget));
    }
    [[nodiscard]] static const AppThemeData& defaultTheme() { return AppThemeData::light(); }

    [[nodiscard]] const AppThemeData& colors() const { return _current; }
    [[nodiscard]] const AppThemeData& target() const { return _to; }
    [[nodiscard]] bool isAnimating() const;
    [[nodiscard]] AppThemeMode mode() const { return _mode; }
    [[nodiscard]] QWidget* host() const { return _host; }

    void setTarget(const AppThemeData& target);
    void setMode(AppThemeMode mode);

signals:
    void colorsChanged();
    void modeChanged(kavex::AppThemeMode mode);

private:
    void _applyStep(double t);

    QPointer<QWidget> _host;
    QVariantAnimation* _animation;
    AppThemeData _from;
    AppThemeData _to;
    AppThemeData _current;
    AppThemeMode _mode = AppThemeMode::light;
};

} // namespace kavex
