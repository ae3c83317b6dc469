// SPDX-License-Identifier: MIT
#include "core/Delivery.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace kavex {

void deliverLater(std::function<void()> task) {
    // Queued calls to one receiver are posted events, processed in posting order.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

} // namespace kavex
