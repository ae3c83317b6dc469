// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <memory>

namespace kavex {

// Where controllers send the toasts of a user action: the screens show them, the
// command line prints them. Controllers never see a widget.
class FeedbackNotifier {
public:
    virtual ~FeedbackNotifier() = default;
    virtual void showError(const QString& text) = 0;
    virtual void showFeedback(const QString& text) = 0;

    // The process-wide notifier; until one is set, messages go to the debug log.
    [[nodiscard]] static FeedbackNotifier& current();
    // Pass nullptr to return to the debug log.
    static void setCurrent(std::shared_ptr<FeedbackNotifier> notifier);
};

} // namespace kavex
