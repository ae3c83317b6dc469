// SPDX-License-Identifier: MIT
#include "presentation/shared/HoverableOpacity.h"

#include "presentation/style/Animations.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace kavex {

// Fades a content widget between full opacity and a hover opacity through a graphics effect. Enter
// and leave events reach _setHovered(), which starts the fade or jumps to the target, and each
// animation step ends in _applyOpacity(). The opacity is clamped to 0..1 and a negative duration
// becomes 0.
HoverableOpacity::HoverableOpacity(QWidget* content, double hoverOpacity, int durationMs,
                                   QWidget* parent)
    : QWidget(parent)
    , _content(content)
    , _fade(new QVariantAnimation(this))
    , _hoverOpacity(std::clamp(hoverOpacity, 0.0, 1.0))
    , _durationMs(std::max(0, durationMs)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content != nullptr) {
        layout->addWidget(content);
        _effect = new QGraphicsOpacityEffect(content);
        // An enabled effect renders the content off screen first: only pay for it while
        // the content is actually translucent.
        _effect->setEnabled(false);
        content->setGraphicsEffect(_effect);
    }
    _fade->setEasingCurve(QEasingCurve::Linear);
    connect(_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { _applyOpacity(value.toDouble()); });
}

void HoverableOpacity::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    _setHovered(true);
}

void HoverableOpacity::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    _setHovered(false);
}

void HoverableOpacity::_setHovered(bool hovered) {
    if (hovered == _hovered) {
        return;
    }
    _hovered = hovered;
    const double target = hovered ? _hoverOpacity : 1.0;
    _fade->stop();
    const int duration = animations::duration(_durationMs);
    // Without a duration, or already at the target, there is nothing to animate; a hover opacity
    // of 1.0 lands here.
    if (duration <= 0 || target == _opacity) {
        _applyOpacity(target);
        return;
    }
    // Starting from the current opacity avoids a jump: leaving at 0.85 on the way to 0.7 fades
    // from 0.85 back to 1.0.
    _fade->setStartValue(_opacity);
    _fade->setEndValue(target);
    // Every change runs the whole duration, also one that turns back halfway.
    _fade->setDuration(duration);
    _fade->start();
}

void HoverableOpacity::_applyOpacity(double opacity) {
    // Recorded even without content, since the next fade starts from it.
    _opacity = opacity;
    if (_effect != nullptr) {
        _effect->setOpacity(opacity);
        _effect->setEnabled(opacity < 1.0);
    }
}

} // namespace kavex
