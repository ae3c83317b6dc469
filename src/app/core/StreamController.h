// SPDX-License-Identifier: MIT
#pragma once

#include "core/Delivery.h"
#include "core/Errors.h"
#include "core/Stream.h"

#include <deque>
#include <optional>
#include <utility>

namespace kavex {

// The producing end of a single-listener stream. Events published before the listener
// arrives are kept and handed over, in order, once it does; a second listener is an
// error. After the listener cancels, further events are dropped.
template <class T>
class StreamController {
    // A plain struct rather than std::variant: GCC 12 reports false "maybe
    // uninitialized" warnings when a variant holding Qt types is moved.
    struct Event {
        enum class Kind { Data, Error, Done } kind;
        std::optional<T> value;
        std::exception_ptr error;
    };

    struct State : StreamSource<T> {
        std::deque<Event> pending; // only before the listener arrives
        std::shared_ptr<StreamListener<T>> listener;
        bool listened = false;
        bool cancelled = false;
        bool closed = false;
        std::function<void()> onCancel;
        std::function<void()> onListen;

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
            if (auto start = std::exchange(onListen, nullptr)) {
                start();
            }
            return Subscription([this, self = selfRef] {
                auto state = self.lock();
                if (!state || cancelled) {
                    return;
                }
                cancelled = true;
                listener.reset();
                // Taken out first: the callback may own what owns this state.
                if (auto callback = std::exchange(onCancel, nullptr)) {
                    callback();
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
                switch (event.kind) {
                case Event::Kind::Data:
                    if (l->onData) {
                        l->onData(*event.value);
                    }
                    break;
                case Event::Kind::Error:
                    if (l->onError) {
                        l->onError(event.error);
                    }
                    break;
                case Event::Kind::Done:
                    if (l->onDone) {
                        l->onDone();
                    }
                    break;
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

    void add(T value) { publishIfOpen(Event{Event::Kind::Data, std::move(value), nullptr}); }
    void addError(std::exception_ptr error) {
        publishIfOpen(Event{Event::Kind::Error, std::nullopt, std::move(error)});
    }
    // Ends the stream; later events are ignored.
    void close() {
        publishIfOpen(Event{Event::Kind::Done, std::nullopt, nullptr});
        _state->closed = true;
    }

    [[nodiscard]] Stream<T> stream() const { return Stream<T>(_state); }
    [[nodiscard]] bool isClosed() const { return _state->closed; }
    [[nodiscard]] bool hasListener() const { return _state->listened && !_state->cancelled; }
    // Called once, synchronously, when the listener arrives: lets a producer start its
    // work only when someone listens.
    void setOnListen(std::function<void()> onListen) { _state->onListen = std::move(onListen); }
    // Called once when the listener cancels its subscription; released afterwards, so it
    // may hold what holds this controller.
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
