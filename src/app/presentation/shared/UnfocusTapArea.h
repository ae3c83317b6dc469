// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <functional>

namespace kavex {

// A background that takes every press no inner control claims, empty space included: it
// closes the model switcher's overlay and then drops keyboard focus. Presses on inner
// buttons and fields stay theirs.
class UnfocusTapArea : public QWidget {
    Q_OBJECT

public:
    explicit UnfocusTapArea(QWidget* child, std::function<void()> closeModelSwitcherOverlay = {},
                            QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> _closeModelSwitcherOverlay;
};

} // namespace kavex
