// SPDX-License-Identifier: MIT
#include "presentation/theme/AppTheme.h"

#include "presentation/style/Animations.h"

#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace kavex {
namespace {

// Few hosts exist (one per window at most), and colorsOf runs in every paint: a flat list
// walked per ancestor is cheaper than any lookup on the widgets themselves.
std::vector<AppTheme*>& registry() {
    static std::vector<AppTheme*> themes;
    return themes;
}

} // namespace

AppTheme::AppTheme(QWidget* host, const AppThemeData& initial)
    : QObject(host)
    , _host(host)
    , _animation(new QVariantAnimation(this))
    , _from(initial)
    , _to(initial)
    , _current(initial) {
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    _animation->setEasingCurve(QEasingCurve::Linear);
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { _applyStep(value.toDouble()); });
    registry().push_back(this);
}

AppTheme::~AppTheme() {
    auto& themes = registry();
    themes.erase(std::remove(themes.begin(), themes.end(), this), themes.end());
}

AppTheme* AppTheme::of(const QWidget* widget) {
    const auto& themes = registry();
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        for (AppTheme* theme : themes) {
            if (theme->_host == w) {
                return theme;
            }
        }
    }
    // Overlays laid straight into the window (the model panel) sit beside the themed
    // content, not under it: they take the theme of their window. What holds the theme
    // stays outside it.
    if (widget != nullptr) {
        const QWidget* window = widget->window();
        for (AppTheme* theme : themes) {
            if (theme->_host && theme->_host->window() == window &&
                !widget->isAncestorOf(theme->_host)) {
                return theme;
            }
        }
    }
    return nullptr;
}

const AppThemeData& AppTheme::colorsOf(const QWidget* widget) {
    const AppTheme* theme = of(widget);
    return theme != nullptr ? theme->colors() : defaultTheme();
}

bool AppTheme::isAnimating() const {
    return _animation->state() == QAbstractAnimation::Running;
}

void AppTheme::setTarget(const AppThemeData& target) {
    if (target == _to) {
        return;
    }
    _animation->stop();
    _from = _current;
    _to = target;
    const int duration = animations::duration(kTransitionMs);
    if (duration <= 0) {
        _applyStep(1.0);
        return;
    }
    _animation->setDuration(duration);
    _animation->start();
}

void AppTheme::setMode(AppThemeMode mode) {
    if (mode != _mode) {
        _mode = mode;
        emit modeChanged(mode);
    }
}

void AppTheme::_applyStep(double t) {
    AppThemeData next = AppThemeData::lerp(_from, _to, t);
    if (next == _current) {
        return;
    }
    _current = std::move(next);
    emit colorsChanged();
    if (_host) {
        _host->update();
    }
}

} // namespace kavex
