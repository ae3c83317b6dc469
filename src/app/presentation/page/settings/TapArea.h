// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <functional>

namespace kavex {

// Runs an action on a completed left click anywhere inside it, blank space included, or on
// Enter or Space while it has focus; Tab reaches it when it has an action.
class TapArea : public QWidget {
    Q_OBJECT

public:
    static constexpr double kDefaultFocusRingRadius = 16.0; // the settings card's corners
    static constexpr int kFocusRingOutset = 4;              // room between the ring and the face

    explicit TapArea(std::function<void()> onTap, QWidget* parent = nullptr,
                     double focusRingRadius = kDefaultFocusRingRadius);

    [[nodiscard]] bool isTappable() const { return bool(_onTap); }
    void tap();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> _onTap;
    bool _pressed = false;
};

} // namespace kavex
