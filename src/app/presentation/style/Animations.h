// SPDX-License-Identifier: MIT
#pragma once

namespace kavex::animations {

// One switch for every animation of the screens: tests and screenshots turn it off so
// that each change lands at once.
void setEnabled(bool enabled);
[[nodiscard]] bool enabled();

// The duration to run for a designed duration: 0 while animations are off.
[[nodiscard]] int duration(int designedMs);

} // namespace kavex::animations
