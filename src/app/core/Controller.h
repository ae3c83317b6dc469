// SPDX-License-Identifier: MIT
#pragma once

#include "core/ControllerBase.h"
#include "core/ReplaySubject.h"

namespace kavex {

// Holds an immutable state and publishes it when it changes (compared by content).
// Widgets follow stateChanged() and read state(); other code listens to stream(), which
// delivers each change asynchronously (not the state current when listening started).
template <class State>
class Controller : public ControllerBase {
public:
    explicit Controller(State initial, QObject* parent = nullptr)
        : ControllerBase(parent)
        , _state(std::move(initial)) {}

    [[nodiscard]] const State& state() const { return _state; }
    [[nodiscard]] Stream<State> stream() const { return _changes.stream(); }

    void close() override {
        if (!isClosed()) {
            ControllerBase::close();
            _changes.close();
        }
    }

protected:
    // Publishing after close() is a programming error and throws StateError.
    void setState(State next) {
        throwIfClosed();
        if (next == _state) {
            return;
        }
        _state = std::move(next);
        _changes.add(_state);
        Q_EMIT stateChanged();
    }

private:
    State _state;
    BroadcastSubject<State> _changes;
};

} // namespace kavex
