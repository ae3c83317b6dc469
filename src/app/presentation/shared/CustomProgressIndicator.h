// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/shared/SystemPlatform.h"

#include <QColor>
#include <QElapsedTimer>
#include <QWidget>

class QVariantAnimation;

namespace kavex {

// The busy spinner. The system and ios looks draw a ring of fading ticks (the stroke width
// is not used); android draws an indeterminate arc of the given stroke width.
class CustomProgressIndicator : public QWidget {
    Q_OBJECT

public:
    static constexpr double kDefaultStrokeWidth = 4.0;
    static constexpr int kTickCount = 8;
    static constexpr int kTickPeriodMs = 1000;
    static constexpr int kArcPeriodMs = 1333;

    explicit CustomProgressIndicator(const QColor& color,
                                     SystemPlatform platform = SystemPlatform::system,
                                     double strokeWidth = kDefaultStrokeWidth,
                                     QWidget* parent = nullptr);

    [[nodiscard]] QColor color() const { return _color; }
    [[nodiscard]] SystemPlatform platform() const { return _platform; }
    [[nodiscard]] double strokeWidth() const { return _strokeWidth; }
    [[nodiscard]] bool drawsTicks() const { return _platform != SystemPlatform::android; }
    [[nodiscard]] bool isSpinning() const;

    [[nodiscard]] QSize sizeHint() const override;

    // Paints one frame at the given time since the spinner started.
    static void paintFrame(QPainter& painter, const QRectF& box, const QColor& color,
                           SystemPlatform platform, double strokeWidth, qint64 elapsedMs);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor _color;
    SystemPlatform _platform;
    double _strokeWidth;
    QVariantAnimation* _ticker;
    QElapsedTimer _clock;
};

} // namespace kavex
