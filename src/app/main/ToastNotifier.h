// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/controllers/FeedbackNotifier.h"

namespace kavex {

// Shows the controllers' messages as the toasts of the notification layer on screen.
class ToastNotifier : public FeedbackNotifier {
public:
    void showError(const QString& text) override;
    void showFeedback(const QString& text) override;
};

} // namespace kavex
