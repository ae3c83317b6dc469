// SPDX-License-Identifier: MIT
#include "presentation/page/landing/ControllerProvider.h"

#include "presentation/page/landing/LandingPage.h"

namespace kavex {

// Finds the provider for a widget by walking up its parents to a LandingPage, and closes the
// controllers in reverse order of creation.
ControllerProvider* ControllerProvider::of(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* landing = qobject_cast<const LandingPage*>(w)) {
            return &const_cast<LandingPage*>(landing)->controllers();
        }
    }
    return nullptr;
}

// A second call finds both containers empty and does nothing, as when LandingPage calls this
// before the provider's own destructor does.
void ControllerProvider::closeAll() {
    for (auto it = _creationOrder.rbegin(); it != _creationOrder.rend(); ++it) {
        (*it)->close();
    }
    _creationOrder.clear();
    _controllers.clear();
}

} // namespace kavex
