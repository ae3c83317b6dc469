// SPDX-License-Identifier: MIT
#include "presentation/shared/UnfocusTapArea.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace kavex {

// Wraps an optional child without margins and handles the presses that reach the wrapper. Such a
// press runs the callback, if there is one, and then clears the keyboard focus.
UnfocusTapArea::UnfocusTapArea(QWidget* child, std::function<void()> closeModelSwitcherOverlay,
                               QWidget* parent)
    : QWidget(parent)
    , _closeModelSwitcherOverlay(std::move(closeModelSwitcherOverlay)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child != nullptr) {
        layout->addWidget(child);
    }
}

void UnfocusTapArea::mousePressEvent(QMouseEvent* event) {
    // Presses reach this widget only when nothing inside accepted them.
    event->accept();
    if (_closeModelSwitcherOverlay) {
        _closeModelSwitcherOverlay();
    }
    // Asked for after the callback, so a widget that the callback gave focus to loses it as well.
    // It is null when no widget of the application has focus.
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
}

} // namespace kavex
