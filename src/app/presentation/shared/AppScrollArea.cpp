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
    // setWidget() fills the content's background before it parents it to the viewport:
    // the child arrives here after the fill was turned on.
    if (watched == viewport() && event->type() == QEvent::ChildAdded) {
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
            child->setAutoFillBackground(false);
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace kavex
