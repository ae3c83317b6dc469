// SPDX-License-Identifier: MIT
#include "presentation/shared/FocusRingOverlay.h"

#include "presentation/shared/FocusRing.h"
#include "presentation/theme/AppTheme.h"

#include <QFocusEvent>
#include <QPainter>

namespace kavex {

FocusRingOverlay* FocusRingOverlay::attach(QWidget* target, double radius) {
    return new FocusRingOverlay(target, radius);
}

FocusRingOverlay::FocusRingOverlay(QWidget* target, double radius)
    : QWidget(target)
    , _target(target)
    , _radius(radius) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Drawn only: a reader has nothing to find here.
    setAccessibleName(QString());
    hide();
    target->installEventFilter(this);
}

bool FocusRingOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _target) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (isKeyboardFocusReason(static_cast<QFocusEvent*>(event)->reason())) {
                setGeometry(_target->rect());
                raise();
                show();
            }
            break;
        case QEvent::FocusOut:
        case QEvent::Hide:
            hide();
            break;
        case QEvent::Resize:
            setGeometry(_target->rect());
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
