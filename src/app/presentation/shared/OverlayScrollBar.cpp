// SPDX-License-Identifier: MIT
#include "presentation/shared/OverlayScrollBar.h"

#include "presentation/theme/AppTheme.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>

namespace kavex {

// Draws a scroll bar over the right edge of a scroll area and keeps it in step with the area's own
// vertical bar. That native bar holds the range and value: handleRect derives the handle from
// them, the mouse handlers write back to the bar, and its signals lead to _sync or a repaint. The
// event filter moves the overlay when the area or its viewport changes. An area gets one overlay,
// so attaching again returns the one it has.
OverlayScrollBar* OverlayScrollBar::attach(QAbstractScrollArea* area) {
    if (auto* existing =
            area->findChild<OverlayScrollBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        return existing;
    }
    return new OverlayScrollBar(area);
}

OverlayScrollBar::OverlayScrollBar(QAbstractScrollArea* area)
    : QWidget(area)
    , _area(area)
    , _viewport(area->viewport())
    , _scrollBar(area->verticalScrollBar()) {
    // With no background painted, the content under the strip stays visible around the handle.
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::ArrowCursor);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->installEventFilter(this);
    // The viewport is laid out by the area's own resize handling, after filters of the
    // area ran: its resize is the moment to follow.
    area->viewport()->installEventFilter(this);
    QScrollBar* bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, &OverlayScrollBar::_sync);
    connect(bar, &QScrollBar::valueChanged, this, [this] { update(); });
    _place();
    _sync();
}

QScrollBar* OverlayScrollBar::_bar() const {
    return _scrollBar;
}

bool OverlayScrollBar::eventFilter(QObject* watched, QEvent* event) {
    // The tracked pointers become null once their widgets are destroyed; the null test keeps a
    // null watched from matching them.
    const bool ours = watched != nullptr && (watched == _area || watched == _viewport);
    if (ours && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                 event->type() == QEvent::Move)) {
        _place();
    }
    return QWidget::eventFilter(watched, event);
}

void OverlayScrollBar::_place() {
    if (!_viewport) {
        return;
    }
    const QRect port = _viewport->geometry();
    // QRect::right() is left + width - 1, hence the + 1. For a viewport 400 wide at x = 0 the
    // strip starts at 400 - 10 - 2 = 388 and is 12 wide. It always has room for the wide handle,
    // so hovering needs a repaint but no move.
    setGeometry(port.right() + 1 - kHoverWidth - kMargin, port.top(), kHoverWidth + kMargin,
                port.height());
    raise();
}

void OverlayScrollBar::setAllowed(bool allowed) {
    if (allowed != _allowed) {
        _allowed = allowed;
        _sync();
    }
}

void OverlayScrollBar::_sync() {
    const QScrollBar* bar = _bar();
    setVisible(_allowed && bar != nullptr && bar->maximum() > bar->minimum());
    raise();
    update();
}

QRect OverlayScrollBar::handleRect() const {
    const QScrollBar* bar = _bar();
    // Also keeps the division by range below from dividing by zero; callers get an empty
    // rectangle.
    if (bar == nullptr || bar->maximum() <= bar->minimum()) {
        return {};
    }
    const int range = bar->maximum() - bar->minimum();
    const int track = height() - 2 * kMargin;
    // With a height of 204, a range of 300 and a page step of 100, the track is 200, the share 100
    // / 400 and the handle 50 long. At value 150 its top is 2 + 150 * 150 / 300 = 77.
    const double visibleShare = double(bar->pageStep()) / double(range + bar->pageStep());
    // std::clamp needs a lower bound no greater than the upper one, so on a track shorter than
    // kMinHandle the minimum shrinks to the track.
    const int length = std::clamp(int(track * visibleShare), std::min(kMinHandle, track), track);
    const int top = kMargin + int(double(track - length) * (bar->value() - bar->minimum()) / range);
    // A drag keeps the handle wide even when the pointer strays off the strip.
    const int w = (_hovered || _dragging) ? kHoverWidth : kThinWidth;
    return {width() - kMargin - w, top, w, length};
}

void OverlayScrollBar::paintEvent(QPaintEvent*) {
    const QRect handle = handleRect();
    if (handle.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const double radius = handle.width() / 2.0;
    path.addRoundedRect(QRectF(handle), radius, radius);
    painter.fillPath(path, AppTheme::rolesOf(this).scrollHandle);
}

void OverlayScrollBar::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    _hovered = true;
    update();
}

void OverlayScrollBar::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    _hovered = false;
    update();
}

void OverlayScrollBar::mousePressEvent(QMouseEvent* event) {
    QScrollBar* bar = _bar();
    const QRect handle = handleRect();
    if (bar == nullptr || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int y = event->position().toPoint().y();
    if (y >= handle.top() && y <= handle.bottom()) {
        _dragging = true;
        // Remembers where the handle was grabbed, so it does not jump to put its top under the
        // pointer on the first move.
        _dragOffset = y - handle.top();
        // Marks the native bar as held for the length of the drag; mouseReleaseEvent must undo it.
        bar->setSliderDown(true);
    } else {
        // A click beside the handle pages towards it, as a native bar does.
        bar->triggerAction(y < handle.top() ? QAbstractSlider::SliderPageStepSub
                                            : QAbstractSlider::SliderPageStepAdd);
    }
    event->accept();
    update();
}

void OverlayScrollBar::mouseMoveEvent(QMouseEvent* event) {
    QScrollBar* bar = _bar();
    if (!_dragging || bar == nullptr) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QRect handle = handleRect();
    const int free = height() - 2 * kMargin - handle.height();
    // The handle fills the track, so there is nowhere to drag it and nothing to divide by below.
    if (free <= 0) {
        return;
    }
    const int top = event->position().toPoint().y() - _dragOffset - kMargin;
    const int range = bar->maximum() - bar->minimum();
    // The reverse of the sum in handleRect: with 150 free pixels and a range of 300, a top of 75
    // gives 150. Dragging past either end needs no check here, as the slider bounds the position
    // to its range.
    bar->setSliderPosition(bar->minimum() + int(double(top) * range / free));
    event->accept();
}

void OverlayScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (_dragging) {
        _dragging = false;
        if (QScrollBar* bar = _bar()) {
            bar->setSliderDown(false);
        }
        update();
    }
    event->accept();
}

} // namespace kavex
