// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

namespace kavex {

// The QObject half of Controller<State>: templates cannot carry signals.
class ControllerBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ControllerBase() override;

    [[nodiscard]] bool isClosed() const { return _closed; }
    // Ends the controller: later state changes are errors. Idempotent.
    virtual void close();

signals:
    // Emitted synchronously after the state changed, for widgets that repaint from state().
    void stateChanged();

protected:
    void throwIfClosed() const;

private:
    bool _closed = false;
};

} // namespace kavex
