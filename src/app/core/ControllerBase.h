// SPDX-License-Identifier: MIT
#pragma once

#include "core/CancelScope.h"

#include <QObject>

namespace kavex {

// The QObject half of Controller<State>: templates cannot carry signals.
class ControllerBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ControllerBase() override;

    [[nodiscard]] bool isClosed() const { return _closed; }
    // Ends the controller: later state changes are errors, and every wait begun with
    // untilClosed() resumes with nothing. Idempotent.
    virtual void close();

signals:
    // Emitted synchronously after the state changed, for widgets that repaint from state().
    void stateChanged();

protected:
    void throwIfClosed() const;

    // Awaits background work for as long as the controller is open: the value (true for a
    // task without one), or nothing once the controller closes or goes. A wait that gives
    // a value may use the controller freely; one that gives nothing must only return.
    template <class T>
    [[nodiscard]] CancelScope::Awaiter<T> untilClosed(QCoro::Task<T> work) {
        return _waits.guard(std::move(work));
    }

private:
    bool _closed = false;
    CancelScope _waits;
};

} // namespace kavex
