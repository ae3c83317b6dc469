// SPDX-License-Identifier: MIT
#include "presentation/shared/AppScrollArea.h"

#include <QChildEvent>

namespace kavex {

AppScrollArea::AppScrollArea(QWidget* parent)
    : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    viewport()->installEventFilter(this);
}

bool AppScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // setWidget() parents the content to the viewport first and turns its fill on after:
    // the fill goes off again once setWidget() has returned, and when the content is
    // polished on its first show.
    const QEvent::Type type = event->type();
    if (watched == viewport() && (type == QEvent::ChildAdded || type == QEvent::ChildPolished)) {
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
            child->setAutoFillBackground(false);
            if (type == QEvent::ChildAdded) {
                QMetaObject::invokeMethod(
                    child, [child] { child->setAutoFillBackground(false); }, Qt::QueuedConnection);
            }
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace kavex
