// SPDX-License-Identifier: MIT
#pragma once

namespace kavex {

struct MacosDrawerState {
    bool isOpen = true;          // the drawer is, or is becoming, open
    double animationValue = 1.0; // 1 fully open, 0 fully closed

    bool operator==(const MacosDrawerState&) const = default;
};

} // namespace kavex
