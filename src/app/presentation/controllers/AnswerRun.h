// SPDX-License-Identifier: MIT
#pragma once

#include "core/Stream.h"
#include "domain/model/MessageResponse.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kavex {

// One question's answer as the chat controller follows it. The controller keeps only
// its newest run; superseding an older one drops its subscription, so nothing that
// connection still sends can reach the conversation shown next.
class AnswerRun : public std::enable_shared_from_this<AnswerRun> {
public:
    enum class Outcome { pending, ended, failed, superseded };

    // `onShown` receives each record while the run is neither frozen nor finished.
    void follow(const Stream<MessageResponse>& answers,
                std::function<void(const MessageResponse&)> onShown);

    // The user stopped the answer: the bubble keeps what it shows, but the end of the
    // stream (the pair as the backend stored it, and its chat) is still awaited.
    void freeze() { _frozen = true; }
    // Ends the run from outside; the waiting coroutine resumes with `superseded`.
    void supersede() { _finish(Outcome::superseded, nullptr); }

    [[nodiscard]] bool isFrozen() const { return _frozen; }
    // The bubble that shows this answer; a stop may put a status bubble in its place.
    void setBubbleId(QString id) { _bubbleId = std::move(id); }
    [[nodiscard]] const QString& bubbleId() const { return _bubbleId; }
    [[nodiscard]] bool isPending() const { return _outcome == Outcome::pending; }
    [[nodiscard]] Outcome outcome() const { return _outcome; }
    [[nodiscard]] std::exception_ptr error() const { return _error; }
    // The newest record received (after a stop it is no longer shown), and the chat the
    // answer was stored in, if announced.
    [[nodiscard]] const std::optional<MessageResponse>& latest() const { return _latest; }
    [[nodiscard]] const std::optional<ChatInfo>& newChat() const { return _newChat; }

    struct Awaiter {
        std::shared_ptr<AnswerRun> run;
        [[nodiscard]] bool await_ready() const noexcept { return !run->isPending(); }
        void await_suspend(std::coroutine_handle<> waiter) { run->_waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };
    // Resumes the awaiting coroutines from the event loop, in the order they began to
    // wait, once the run has an outcome.
    [[nodiscard]] Awaiter finished() { return Awaiter{shared_from_this()}; }

private:
    void _onRecord(const MessageResponse& record);
    void _finish(Outcome outcome, std::exception_ptr error);

    std::function<void(const MessageResponse&)> _onShown;
    Subscription _subscription;
    std::vector<std::coroutine_handle<>> _waiters;
    Outcome _outcome = Outcome::pending;
    std::exception_ptr _error;
    std::optional<MessageResponse> _latest;
    std::optional<ChatInfo> _newChat;
    QString _bubbleId;
    bool _frozen = false;
};

} // namespace kavex
