// SPDX-License-Identifier: MIT
#include "presentation/controllers/FeedbackNotifier.h"

#include <QLoggingCategory>

namespace kavex {

namespace {

// Holds the one notifier shared by the process and routes toasts to it. A logging notifier stands
// in whenever none has been set, so current() can always return a reference.
Q_LOGGING_CATEGORY(lcFeedback, "kavex.feedback")

class LogNotifier : public FeedbackNotifier {
public:
    void showError(const QString& text) override { qCInfo(lcFeedback) << "error toast:" << text; }
    void showFeedback(const QString& text) override { qCInfo(lcFeedback) << "toast:" << text; }
};

std::shared_ptr<FeedbackNotifier>& installed() {
    static std::shared_ptr<FeedbackNotifier> notifier = std::make_shared<LogNotifier>();
    return notifier;
}

} // namespace

FeedbackNotifier& FeedbackNotifier::current() {
    return *installed();
}

void FeedbackNotifier::setCurrent(std::shared_ptr<FeedbackNotifier> notifier) {
    // A null argument is replaced at once, which keeps the stored pointer non-null for current().
    installed() = notifier ? std::move(notifier) : std::make_shared<LogNotifier>();
}

} // namespace kavex
