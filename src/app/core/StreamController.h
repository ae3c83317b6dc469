// SPDX-License-Identifier: MIT
#pragma once

#include "core/Delivery.h"
#include "core/Errors.h"
#include "core/Stream.h"

#include <deque>
#include <variant>

namespace kavex {

// The producing end of a single-listener stream. Events published before the listener
// arrives are kept and handed over, in order, once it does; a second listener is an
// error. After the listener cancels, further events are dropped.
template <class T>
class StreamController {
    struct Done {};
    using Event = std::variant<T, std::exception_ptr, Done>;

    struct State : StreamSource<T> {
        std::deque<Event> pending; // only before the listener arrives
        std::shared_ptr<StreamListener<T>> listener;
        bool listened = false;
        bool cancelled = false;
        bool closed = false;
        std::function<void()> onCancel;

        Subscription listen(StreamListener<T> l) override {
            if (listened) {
                throw StateError(QStringLiteral("Stream has already been listened to"));
            }
            listened = true;
            listener = std::make_shared<StreamListener<T>>(std::move(l));
            while (!pending.empty()) {
                schedule(std::move(pending.front()));
                pending.pop_front();
            }
            return Subscription([this, self = selfRef] {
                auto state = self.lock();
                if (!state || cancelled) {
                    return;
                }
                cancelled = true;
                listener.reset();
                if (onCancel) {
                    onCancel();
                }
            });
        }

        void publish(Event event) {
            if (cancelled) {
                return;
            }
            if (!listened) {
                pending.push_back(std::move(event));
                return;
            }
            schedule(std::move(event));
        }

        void schedule(Event event) {
            std::weak_ptr<StreamListener<T>> weak = listener;
            deliverLater([weak, event = std::move(event)] {
                auto l = weak.lock();
                if (!l) {
                    return;
                }
                if (const T* value = std::get_if<T>(&event)) {
                    if (l->onData) {
                        l->onData(*value);
                    }
                } else if (const auto* error = std::get_if<std::exception_ptr>(&event)) {
                    if (l->onError) {
                        l->onError(*error);
                    }
                } else if (l->onDone) {
                    l->onDone();
                }
            });
        }

        std::weak_ptr<State> selfRef;
    };

public:
    StreamController()
        : _state(std::make_shared<State>()) {
        _state->selfRef = _state;
    }

    void add(T value) { publishIfOpen(Event(std::in_place_index<0>, std::move(value))); }
    void addError(std::exception_ptr error) {
        publishIfOpen(Event(std::in_place_index<1>, std::move(error)));
    }
    // Ends the stream; later events are ignored.
    void close() {
        publishIfOpen(Event(std::in_place_index<2>, Done{}));
        _state->closed = true;
    }

    [[nodiscard]] Stream<T> stream() const { return Stream<T>(_state); }
    [[nodiscard]] bool isClosed() const { return _state->closed; }
    [[nodiscard]] bool hasListener() const { return _state->listened && !_state->cancelled; }
    // Called once when the listener cancels its subscription.
    void setOnCancel(std::function<void()> onCancel) { _state->onCancel = std::move(onCancel); }

private:
    void publishIfOpen(Event event) {
        if (!_state->closed) {
            _state->publish(std::move(event));
        }
    }

    std::shared_ptr<State> _state;
};

} // namespace kavex
