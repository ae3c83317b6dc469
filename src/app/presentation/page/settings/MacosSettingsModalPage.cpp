// SPDX-License-Identifier: MIT
#include "presentation/page/settings/MacosSettingsModalPage.h"

#include "core/Errors.h"
#include "presentation/router/AppRouter.h"
#include "presentation/router/RouteStack.h"
#include "presentation/router/Routes.h"

namespace kavex {

// Builds the settings card as a dialog whose content is a second route stack. That stack shares
// the outer stack's router and starts from the definition registered under the settings modal's
// name; without one the constructor throws.
MacosSettingsModalPage::MacosSettingsModalPage(RouteStack& stack)
    : MacosBaseDialog(nullptr, &stack) {
    const RouteDefinition* definition =
        stack.router().find(QString::fromUtf16(MacosSettingsModalRoute::kName));
    if (definition == nullptr) {
        throw StateError(QStringLiteral("The settings card has no route"));
    }
    setChild(new RouteStack(stack.router(), *definition, this));
}

// Null when the dialog's child is not a route stack.
RouteStack* MacosSettingsModalPage::nestedStack() const {
    return qobject_cast<RouteStack*>(child());
}

} // namespace kavex
