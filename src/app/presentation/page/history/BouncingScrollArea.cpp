// SPDX-License-Identifier: MIT
#include "presentation/page/history/BouncingScrollArea.h"

#include "presentation/style/Animations.h"

#include <QApplication>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kavex {

namespace {

// Turns wheel and trackpad events into ordinary scrolling or, past an end, into a pull that shifts
// the content beyond the scroll bar's range. wheelEvent sets the pull and restarts a settle timer;
// the timer or the end of a gesture starts the animation that brings the pull back to zero. Timer,
// animation and wheel share _pull, and _placeContent combines it with the scroll bar's value.
constexpr int kWheelNotch = 120;

// The turn in pixels; positive when it moves the content down, as turning up does.
int pixelStep(const QWheelEvent& event, const QScrollBar& bar) {
    if (!event.pixelDelta().isNull()) {
        return event.pixelDelta().y();
    }
    // Multiplying first keeps the part turns of fine wheels: 120 × 3 lines × 20 pixels / 120 is 60
    // pixels.
    return event.angleDelta().y() * QApplication::wheelScrollLines() * bar.singleStep() /
           kWheelNotch;
}

} // namespace

BouncingScrollArea::BouncingScrollArea(QWidget* parent)
    : AppScrollArea(parent)
    , _back(new QVariantAnimation(this)) {
    _settle.setSingleShot(true);
    _settle.setInterval(kSettleMs);
    connect(&_settle, &QTimer::timeout, this, &BouncingScrollArea::_springBack);
    _back->setEasingCurve(QEasingCurve::OutCubic);
    connect(_back, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { _setPull(value.toDouble()); });
}

void BouncingScrollArea::wheelEvent(QWheelEvent* event) {
    const QScrollBar* bar = verticalScrollBar();
    const int step = pixelStep(*event, *bar);
    const bool pastTop = step > 0 && bar->value() == bar->minimum();
    const bool pastBottom = step < 0 && bar->value() == bar->maximum();
    // Content shorter than the view has minimum equal to maximum, so a turn either way counts as
    // past an end.
    if (step == 0 || (_pull == 0 && !pastTop && !pastBottom)) {
        if (event->phase() == Qt::ScrollEnd) {
            _springBack();
        }
        AppScrollArea::wheelEvent(event);
        return;
    }
    const double limit = std::max(1.0, viewport()->height() * kMaxPullShare);
    double next = 0;
    if ((_pull > 0 && step < 0) || (_pull < 0 && step > 0)) {
        // Turning back towards the content takes back the pull first, without resistance.
        next = _pull > 0 ? std::max(0.0, _pull + step) : std::min(0.0, _pull + step);
    } else {
        // Resistance grows with the pull: with a limit of 100, a step of 40 adds 20 at rest but
        // only 10 at a pull of 50.
        next = _pull + step * kResistance * (1.0 - std::abs(_pull) / limit);
    }
    // A spring-back still running would overwrite the new pull at its next tick.
    _back->stop();
    _setPull(std::clamp(next, -limit, limit));
    _settle.start();
    event->accept();
}

void BouncingScrollArea::scrollContentsBy(int dx, int dy) {
    AppScrollArea::scrollContentsBy(dx, dy);
    _placeContent();
}

void BouncingScrollArea::resizeEvent(QResizeEvent* event) {
    AppScrollArea::resizeEvent(event);
    _placeContent();
}

void BouncingScrollArea::_setPull(double pull) {
    if (pull != _pull) {
        _pull = pull;
        _placeContent();
    }
}

void BouncingScrollArea::_springBack() {
    _settle.stop();
    const int duration = animations::duration(kSpringBackMs);
    if (duration == 0 || _pull == 0) {
        _back->stop();
        _setPull(0);
        return;
    }
    _back->setDuration(duration);
    _back->setStartValue(_pull);
    // A double like the start value, as the animation interpolates between values of one type.
    _back->setEndValue(0.0);
    _back->start();
}

void BouncingScrollArea::_placeContent() {
    if (QWidget* content = widget()) {
        content->move(content->x(), pull() - verticalScrollBar()->value());
    }
}

} // namespace kavex
