// SPDX-License-Identifier: MIT
#include "presentation/shared/FocusRingOverlay.h"

#include "presentation/shared/FocusRing.h"
#include "presentation/theme/AppTheme.h"

#include <QFocusEvent>
#include <QPainter>

namespace kavex {

// Shows a focus ring over a control by watching the control's events from a separate transparent
// widget. Keyboard focus places and shows the overlay, losing focus or hiding the control hides
// it, and moves or resizes place it again while visible. The overlay starts as a child of the
// control and may move to an ancestor when it needs room.
FocusRingOverlay* FocusRingOverlay::attach(QWidget* target, double radius, int outset) {
    return new FocusRingOverlay(target, radius, outset);
}

FocusRingOverlay::FocusRingOverlay(QWidget* target, double radius, int outset)
    : QWidget(target)
    , _target(target)
    , _radius(radius)
    , _outset(outset) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Drawn only: a reader has nothing to find here.
    setAccessibleName(QString());
    hide();
    target->installEventFilter(this);
    // Beside the control it is no child of it: it goes when the control goes.
    connect(target, &QObject::destroyed, this, [this] {
        if (parent() != _target) {
            deleteLater();
        }
    });
}

void FocusRingOverlay::_place() {
    // The nearest ancestor with room for the ring on every side holds it.
    QWidget* host = _target;
    // The fallback is the control's own rectangle, used when outset is 0 or no ancestor up to the
    // window has room.
    QRect ring = _target->rect();
    if (_outset > 0) {
        const QRect wanted = _target->rect().adjusted(-_outset, -_outset, _outset, _outset);
        for (QWidget* up = _target->parentWidget(); up != nullptr; up = up->parentWidget()) {
            // An outset of 3 around a 40 by 20 control at (10, 10) in its parent gives a 46 by 26
            // rectangle at (7, 7).
            const QRect there = wanted.translated(_target->mapTo(up, QPoint()));
            if (up->rect().contains(there)) {
                host = up;
                ring = there;
                break;
            }
            if (up->isWindow()) {
                break;
            }
        }
    }
    // setParent() hides the widget, so focus-in calls show() after placing.
    if (parentWidget() != host) {
        setParent(host);
    }
    setGeometry(ring);
    raise();
}

bool FocusRingOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _target) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (isKeyboardFocusReason(static_cast<QFocusEvent*>(event)->reason())) {
                _place();
                show();
            }
            break;
        case QEvent::FocusOut:
        // An overlay held by an ancestor does not vanish with the control, hence the Hide case.
        case QEvent::Hide:
            hide();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (isVisible()) {
                _place();
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRingOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFocusRing(painter, QRectF(rect()), _radius, AppTheme::colorsOf(this).systemInfo500);
}

} // namespace kavex
