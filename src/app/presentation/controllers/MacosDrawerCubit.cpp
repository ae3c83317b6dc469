// SPDX-License-Identifier: MIT
#include "presentation/controllers/MacosDrawerCubit.h"

#include "core/CopyWith.h"

#include <algorithm>
#include <cmath>

namespace kavex {

// Holds the drawer's open flag and its animation progress as two independent values: toggling
// leaves the progress alone, and progress updates never change the flag.
MacosDrawerCubit::MacosDrawerCubit(QObject* parent)
    : Controller(MacosDrawerState{}, parent) {}

void MacosDrawerCubit::toggle() {
    setState(copyWith(state(), [](MacosDrawerState& s) { s.isOpen = !s.isOpen; }));
}

void MacosDrawerCubit::updateAnimationValue(double value) {
    // Clamping would let NaN through, because its comparisons are all false.
    if (std::isnan(value)) {
        return;
    }
    setState(copyWith(
        state(), [value](MacosDrawerState& s) { s.animationValue = std::clamp(value, 0.0, 1.0); }));
}

} // namespace kavex
