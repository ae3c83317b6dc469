// SPDX-License-Identifier: MIT
#include "presentation/controllers/AnswerRun.h"

#include "core/Delivery.h"

namespace kavex {

void AnswerRun::follow(const Stream<MessageResponse>& answers,
                       std::function<void(const MessageResponse&)> onShown) {
    _onShown = std::move(onShown);
    std::weak_ptr<AnswerRun> weak = weak_from_this();
    _subscription = answers.listen(
        [weak](const MessageResponse& record) {
            if (auto run = weak.lock()) {
                run->_onRecord(record);
            }
        },
        [weak](std::exception_ptr error) {
            if (auto run = weak.lock()) {
                run->_finish(Outcome::failed, std::move(error));
            }
        },
        [weak] {
            if (auto run = weak.lock()) {
                run->_finish(Outcome::ended, nullptr);
            }
        });
}

void AnswerRun::_onRecord(const MessageResponse& record) {
    if (!isPending()) {
        return;
    }
    if (record.chatInfo) {
        _newChat = record.chatInfo;
    }
    _latest = record;
    if (_frozen) {
        return;
    }
    if (_onShown) {
        _onShown(record);
    }
}

void AnswerRun::_finish(Outcome outcome, std::exception_ptr error) {
    if (!isPending()) {
        return;
    }
    _outcome = outcome;
    _error = std::move(error);
    _onShown = nullptr;
    // Moved out first: this may run inside the stream's own delivery.
    Subscription subscription = std::move(_subscription);
    subscription.cancel();
    // Resumed from the event loop, never from inside a controller call or a stream
    // delivery, so the rest of the question never runs re-entrantly.
    for (std::coroutine_handle<> waiter : std::exchange(_waiters, {})) {
        deliverLater([waiter] { waiter.resume(); });
    }
}

} // namespace kavex
