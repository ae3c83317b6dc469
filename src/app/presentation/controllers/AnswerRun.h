// SPDX-License-Identifier: MIT
#pragma once

#include "core/Stream.h"
#include "domain/model/MessageResponse.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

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
    // stream (and a new chat announced before it) is still awaited.
    void freeze() { _frozen = true; }
    // Ends the run from outside; the waiting coroutine resumes with `superseded`.
    void supersede() { _finish(Outcome::superseded, nullptr); }

    [[nodiscard]] bool isFrozen() const { return _frozen; }
    [[nodiscard]] bool isPending() const { return _outcome == Outcome::pending; }
    [[nodiscard]] Outcome outcome() const { return _outcome; }
    [[nodiscard]] std::exception_ptr error() const { return _error; }
    // The newest record shown, and the chat the answer was stored in, if announced.
    [[nodiscard]] const std::optional<MessageResponse>& latest() const { return _latest; }
    [[nodiscard]] const std::optional<ChatInfo>& newChat() const { return _newChat; }

    struct Awaiter {
        std::shared_ptr<AnswerRun> run;
        [[nodiscard]] bool await_ready() const noexcept { return !run->isPending(); }
        void await_suspend(std::coroutine_handle<> waiter) { run->_waiter = waiter; }
        void await_resume() const noexcept {}
    };
    // Resumes the awaiting coroutine from the event loop once the run has an outcome.
    [[nodiscard]] Awaiter finished() { return Awaiter{shared_from_this()}; }

private:
    void _onRecord(const MessageResponse& record);
    void _finish(Outcome outcome, std::exception_ptr error);

    std::function<void(const MessageResponse&)> _onShown;
    Subscription _subscription;
    std::coroutine_handle<> _waiter;
    Outcome _outcome = Outcome::pending;
    std::exception_ptr _error;
    std::optional<MessageResponse> _latest;
    std::optional<ChatInfo> _newChat;
    bool _frozen = false;
};

} // namespace kavex
