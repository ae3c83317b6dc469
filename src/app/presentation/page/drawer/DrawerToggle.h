// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <functional>

namespace kavex {

// The menu icon of the title bar with the new-chat button beside it: a tap anywhere on it
// outside that button, or Enter or Space while it has focus, opens or closes the drawer.
// It tells screen readers whether the drawer is open.
class DrawerToggle : public QWidget {
    Q_OBJECT

public:
    explicit DrawerToggle(std::function<void()> onTap, QWidget* parent = nullptr);

    void trigger();
    [[nodiscard]] bool isExpanded() const { return _expanded; }
    void setExpanded(bool expanded);
    // Where the menu icon is: the ring goes around it, not around the new-chat button.
    void setIcon(QWidget* icon) { _icon = icon; }
    [[nodiscard]] bool showsFocusRing() const { return _keyboardFocus && hasFocus(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::function<void()> _onTap;
    QWidget* _icon = nullptr;
    bool _expanded = true;
    bool _keyboardFocus = false;
};

} // namespace kavex
