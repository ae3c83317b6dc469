// SPDX-License-Identifier: MIT
#include "core/ControllerBase.h"

#include "core/Errors.h"

namespace kavex {

// Keeps the closed flag that guards state changes, and ends pending waits when the controller
// closes.
ControllerBase::~ControllerBase() = default;

void ControllerBase::close() {
    // Set before cancel(), which resumes waiting frames on the spot: they must already see the
    // controller as closed.
    _closed = true;
    _waits.cancel();
}

void ControllerBase::throwIfClosed() const {
    if (_closed) {
        throw StateError(QStringLiteral("Cannot emit new states after calling close"));
    }
}

} // namespace kavex
