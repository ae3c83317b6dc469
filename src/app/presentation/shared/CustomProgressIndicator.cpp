// SPDX-License-Identifier: MIT
#include "presentation/shared/CustomProgressIndicator.h"

#include "presentation/style/Animations.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace kavex {
namespace {

// Draws a busy spinner as a pure function of elapsed time, either as fading ticks or as a growing
// and shrinking arc. Showing the widget restarts the clock and, if animations are enabled, a
// looping ticker whose sole job is to request repaints. Each paint reads the clock and passes the
// time to paintFrame(), which picks the look by platform. Hiding stops the ticker.
constexpr int kTickSide = 20;
constexpr int kArcSide = 36;
constexpr double kMinSweepDegrees = 20.0;
constexpr double kSweepGrowthDegrees = 250.0;
constexpr double kRotationPeriodMs = 1568.0;

void paintTicks(QPainter& painter, const QRectF& box, const QColor& color, qint64 elapsedMs) {
    const double radius = std::min(box.width(), box.height()) / 2.0;
    const double tickLength = radius * 0.5;
    const double tickWidth = radius * 0.2;
    // Integer division steps the head from tick to tick instead of gliding: at 1300 ms, 300 * 8 /
    // 1000 gives tick 2.
    const int head =
        int((elapsedMs % CustomProgressIndicator::kTickPeriodMs) *
            CustomProgressIndicator::kTickCount / CustomProgressIndicator::kTickPeriodMs);
    painter.save();
    painter.translate(box.center());
    for (int i = 0; i < CustomProgressIndicator::kTickCount; ++i) {
        // The head tick is solid; the ones behind it fade towards a faint trail.
        const int age =
            (head - i + CustomProgressIndicator::kTickCount) % CustomProgressIndicator::kTickCount;
        QColor tick = color;
        tick.setAlphaF(color.alphaF() *
                       (1.0 - 0.7 * age / double(CustomProgressIndicator::kTickCount - 1)));
        painter.save();
        painter.rotate(360.0 * i / CustomProgressIndicator::kTickCount);
        QPainterPath path;
        path.addRoundedRect(QRectF(-tickWidth / 2, -radius, tickWidth, tickLength), tickWidth / 2,
                            tickWidth / 2);
        painter.fillPath(path, tick);
        painter.restore();
    }
    painter.restore();
}

void paintArc(QPainter& painter, const QRectF& box, const QColor& color, double strokeWidth,
              qint64 elapsedMs) {
    // The pen straddles its path, so half a stroke is left free on each side; a box no larger than
    // the stroke draws nothing.
    const double side = std::min(box.width(), box.height()) - strokeWidth;
    if (side <= 0) {
        return;
    }
    QRectF ring(0, 0, side, side);
    ring.moveCenter(box.center());
    // The arc grows to its longest in the first half of each period and its tail catches
    // up in the second half, while the whole spinner turns.
    const QEasingCurve ease(QEasingCurve::InOutCubic);
    const double cycles = elapsedMs / double(CustomProgressIndicator::kArcPeriodMs);
    const double phase = cycles - std::floor(cycles);
    double sweep = kMinSweepDegrees;
    // Each finished cycle leaves the tail 250 degrees further on. Carrying that over keeps the arc
    // from jumping back when the phase wraps to 0.
    double tailAdvance = std::floor(cycles) * kSweepGrowthDegrees;
    if (phase < 0.5) {
        sweep += kSweepGrowthDegrees * ease.valueForProgress(phase * 2);
    } else {
        const double caught = ease.valueForProgress((phase - 0.5) * 2);
        // The sweep shrinks by exactly what the tail gains, so the leading end holds still
        // relative to the rotation while the arc goes from 270 back to 20 degrees.
        sweep += kSweepGrowthDegrees * (1.0 - caught);
        tailAdvance += kSweepGrowthDegrees * caught;
    }
    const double rotation = 360.0 * std::fmod(elapsedMs / kRotationPeriodMs, 1.0);
    // Qt measures angles counterclockwise from three o'clock, so 90 is the top and subtracting
    // moves clockwise.
    const double start = 90.0 - rotation - tailAdvance;
    QPen pen(color, strokeWidth, Qt::SolidLine, Qt::SquareCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // drawArc() takes sixteenths of a degree; the negative span runs clockwise.
    painter.drawArc(ring, int(start * 16), int(-sweep * 16));
}

} // namespace

CustomProgressIndicator::CustomProgressIndicator(const QColor& color, SystemPlatform platform,
                                                 double strokeWidth, QWidget* parent)
    : QWidget(parent)
    , _color(color)
    , _platform(platform)
    , _strokeWidth(strokeWidth)
    , _ticker(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Загрузка"));
    _ticker->setStartValue(0.0);
    _ticker->setEndValue(1.0);
    _ticker->setDuration(kTickPeriodMs);
    // Loops until stopped; the animated value itself is not used.
    _ticker->setLoopCount(-1);
    connect(_ticker, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

bool CustomProgressIndicator::isSpinning() const {
    return _ticker->state() == QAbstractAnimation::Running;
}

QSize CustomProgressIndicator::sizeHint() const {
    const int side = drawsTicks() ? kTickSide : kArcSide;
    return {side, side};
}

void CustomProgressIndicator::paintFrame(QPainter& painter, const QRectF& box, const QColor& color,
                                         SystemPlatform platform, double strokeWidth,
                                         qint64 elapsedMs) {
    // paintArc() changes pen and brush without restoring them, so this save protects the caller's
    // painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (platform == SystemPlatform::android) {
        paintArc(painter, box, color, strokeWidth, elapsedMs);
    } else {
        paintTicks(painter, box, color, elapsedMs);
    }
    painter.restore();
}

void CustomProgressIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // With animations disabled every paint shows frame 0, a still spinner.
    const qint64 elapsed = _clock.isValid() && animations::enabled() ? _clock.elapsed() : 0;
    paintFrame(painter, QRectF(rect()), _color, _platform, _strokeWidth, elapsed);
}

void CustomProgressIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _clock.start();
    if (animations::enabled()) {
        _ticker->start();
    }
}

void CustomProgressIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _ticker->stop();
}

} // namespace kavex
