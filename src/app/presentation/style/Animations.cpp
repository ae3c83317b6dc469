// SPDX-License-Identifier: MIT
#include "presentation/style/Animations.h"

namespace kavex::animations {
namespace {
// A process-wide flag, on by default and read at each call; durations already handed out stay
// unchanged.
bool gEnabled = true;
} // namespace

void setEnabled(bool enabled) {
    gEnabled = enabled;
}

bool enabled() {
    return gEnabled;
}

int duration(int designedMs) {
    return gEnabled ? designedMs : 0;
}

} // namespace kavex::animations
