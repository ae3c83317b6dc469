// SPDX-License-Identifier: MIT
#include "main/ToastNotifier.h"

#include "presentation/notifications/FeedbackPopup.h"

namespace kavex {

// Forwards messages to the popup functions; an empty error text takes the call without arguments,
// leaving the wording to the popup layer.
void ToastNotifier::showError(const QString& text) {
    if (text.isEmpty()) {
        showErrorFeedbackPopup();
    } else {
        showErrorFeedbackPopup(text);
    }
}

void ToastNotifier::showFeedback(const QString& text) {
    showFeedbackPopup(text);
}

} // namespace kavex
