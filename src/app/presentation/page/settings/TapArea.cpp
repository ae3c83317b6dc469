// SPDX-License-Identifier: MIT
#include "presentation/page/settings/TapArea.h"

#include <QMouseEvent>

namespace kavex {

TapArea::TapArea(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , _onTap(std::move(onTap)) {
    if (_onTap) {
        setCursor(Qt::PointingHandCursor);
    }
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
    const bool tapped = _pressed && event->button() == Qt::LeftButton &&
                        rect().contains(event->position().toPoint());
    _pressed = false;
    if (tapped) {
        tap();
    }
}

} // namespace kavex
