// SPDX-License-Identifier: MIT
#include "presentation/notifications/FeedbackPopup.h"

#include "presentation/notifications/FeedbackNotificationProvider.h"

namespace kavex {

// Forwards messages to a notification layer looked up afresh on every call, so no pointer to a
// layer is kept in between. The overloads taking a host accept the layer they find even when it is
// not visible.
void showFeedbackPopup(const QString& message) {
    if (auto* layer = FeedbackNotificationProvider::current()) {
        layer->show(message);
    }
}

void showErrorFeedbackPopup(const QString& message) {
    if (auto* layer = FeedbackNotificationProvider::current()) {
        layer->showError(message);
    }
}

void showFeedbackPopup(const QWidget* host, const QString& message) {
    if (auto* layer = FeedbackNotificationProvider::of(host)) {
        layer->show(message);
    }
}

void showErrorFeedbackPopup(const QWidget* host, const QString& message) {
    if (auto* layer = FeedbackNotificationProvider::of(host)) {
        layer->showError(message);
    }
}

} // namespace kavex
