// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <functional>

namespace kavex {

// Runs an action on a completed left click anywhere inside it, blank space included.
class TapArea : public QWidget {
    Q_OBJECT

public:
    explicit TapArea(std::function<void()> onTap, QWidget* parent = nullptr);

    [[nodiscard]] bool isTappable() const { return bool(_onTap); }
    void tap();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> _onTap;
    bool _pressed = false;
};

} // namespace kavex
