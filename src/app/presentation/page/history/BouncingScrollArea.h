// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/shared/AppScrollArea.h"

#include <QTimer>

class QVariantAnimation;

namespace kavex {

// A scroll area that always scrolls, even when its content is shorter than it: a wheel or
// trackpad turn past either end pulls the content along, with growing resistance, and it
// springs back once the turning stops.
class BouncingScrollArea : public AppScrollArea {
    Q_OBJECT

public:
    static constexpr double kResistance = 0.5;
    // How far the content can be pulled, as a share of the visible height.
    static constexpr double kMaxPullShare = 0.25;
    // A plain mouse wheel reports no end of its turning: this long after its last step.
    static constexpr int kSettleMs = 120;
    static constexpr int kSpringBackMs = 250;

    explicit BouncingScrollArea(QWidget* parent = nullptr);

    // How far the content is pulled past an end: down when positive.
    [[nodiscard]] int pull() const { return qRound(_pull); }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _setPull(double pull);
    void _springBack();
    void _placeContent();

    double _pull = 0;
    QTimer _settle;
    QVariantAnimation* _back;
};

} // namespace kavex
