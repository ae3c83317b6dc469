// SPDX-License-Identifier: MIT
#pragma once

#include "core/Delivery.h"
#include "core/Stream.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace kavex {

namespace detail {

// The shared machinery of ReplaySubject and BroadcastSubject: many listeners, each value
// delivered to every listener after add() returned, in order. Never errors; close() ends
// every listener.
template <class T>
class Subject {
    struct Entry {
        StreamListener<T> listener;
        bool active = true;
    };

    struct State : StreamSource<T> {
        std::optional<T> latest;
        std::vector<std::shared_ptr<Entry>> entries;
        bool closed = false;
        bool replay = true;
        std::weak_ptr<State> selfRef;

        Subscription listen(StreamListener<T> l) override {
            auto entry = std::make_shared<Entry>(Entry{std::move(l)});
            if (closed) {
                deliverLater([entry] {
                    if (entry->active && entry->listener.onDone) {
                        entry->listener.onDone();
                    }
                });
                return Subscription([entry] { entry->active = false; });
            }
            entries.push_back(entry);
            if (replay && latest) {
                deliverValue(entry, *latest);
            }
            return Subscription([entry, weak = selfRef] {
                entry->active = false;
                if (auto state = weak.lock()) {
                    std::erase(state->entries, entry);
                }
            });
        }

        static void deliverValue(const std::shared_ptr<Entry>& entry, const T& value) {
            deliverLater([entry, value] {
                if (entry->active && entry->listener.onData) {
                    entry->listener.onData(value);
                }
            });
        }
    };

protected:
    explicit Subject(bool replay)
        : _state(std::make_shared<State>()) {
        _state->selfRef = _state;
        _state->replay = replay;
    }

public:
    void add(T value) {
        if (_state->closed) {
            return;
        }
        _state->latest = std::move(value);
        for (const auto& entry : _state->entries) {
            State::deliverValue(entry, *_state->latest);
        }
    }

    void close() {
        if (std::exchange(_state->closed, true)) {
            return;
        }
        const auto entries = std::exchange(_state->entries, {});
        for (const std::shared_ptr<Entry>& entry : entries) {
            deliverLater([entry] {
                if (entry->active && entry->listener.onDone) {
                    entry->listener.onDone();
                }
            });
        }
    }

    [[nodiscard]] bool hasValue() const { return _state->latest.has_value(); }
    // The latest value, if any has been set.
    [[nodiscard]] const std::optional<T>& value() const { return _state->latest; }
    [[nodiscard]] Stream<T> stream() const { return Stream<T>(_state); }
    [[nodiscard]] int listenerCount() const { return static_cast<int>(_state->entries.size()); }

protected:
    std::shared_ptr<State> _state;
};

} // namespace detail

// A multi-listener stream that remembers its latest value and hands it to each new
// listener first, then every later value. Created with an initial value (an empty
// optional counts as one) or without; without one, a listener hears nothing until the
// first add().
template <class T>
class ReplaySubject : public detail::Subject<T> {
public:
    ReplaySubject()
        : detail::Subject<T>(true) {}
    explicit ReplaySubject(T initial)
        : detail::Subject<T>(true) {
        this->_state->latest = std::move(initial);
    }
};

// A multi-listener stream of changes only: a new listener hears the values added after
// it started listening.
template <class T>
class BroadcastSubject : public detail::Subject<T> {
public:
    BroadcastSubject()
        : detail::Subject<T>(false) {}
};

} // namespace kavex
