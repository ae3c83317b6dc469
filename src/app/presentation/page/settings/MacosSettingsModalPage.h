// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/page/dialogs/MacosBaseDialog.h"

namespace kavex {

class RouteStack;

// The settings card: its own nested stack, so its pages swap inside the same frame.
class MacosSettingsModalPage : public MacosBaseDialog {
    Q_OBJECT

public:
    // `stack` is the stack the card opens in; the card joins it before the nested pages are
    // built so that they can find what their ancestors provide.
    explicit MacosSettingsModalPage(RouteStack& stack);

    [[nodiscard]] RouteStack* nestedStack() const;
};

} // namespace kavex
