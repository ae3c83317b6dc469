// SPDX-License-Identifier: MIT
#include "presentation/page/settings/TapArea.h"

#include "presentation/shared/FocusRingOverlay.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kavex {

// An empty action leaves the area inert: no hand cursor, no Tab stop, no focus ring. The ring's
// radius grows by the outset to stay parallel to the corners, 16 + 4 = 20 by default.
TapArea::TapArea(std::function<void()> onTap, QWidget* parent, double focusRingRadius)
    : QWidget(parent)
    , _onTap(std::move(onTap)) {
    if (_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        FocusRingOverlay::attach(this, focusRingRadius + kFocusRingOutset, kFocusRingOutset);
    }
}

void TapArea::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool activates = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    if (_onTap && activates && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A held key fires once; its repeats are still swallowed here rather than passed to the
        // parent.
        if (!event->isAutoRepeat()) {
            tap();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void TapArea::tap() {
    if (_onTap) {
        _onTap();
    }
}

void TapArea::mousePressEvent(QMouseEvent* event) {
    _pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TapArea::mouseReleaseEvent(QMouseEvent* event) {
    // Both press and release must be the left button, and dragging out before release cancels the
    // tap.
    const bool tapped = _pressed && event->button() == Qt::LeftButton &&
                        rect().contains(event->position().toPoint());
    _pressed = false;
    if (tapped) {
        tap();
    }
}

} // namespace kavex
