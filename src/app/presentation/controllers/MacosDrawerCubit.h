// SPDX-License-Identifier: MIT
#pragma once

#include "core/Controller.h"
#include "presentation/controllers/MacosDrawerState.h"

namespace kavex {

// Whether the history drawer is open and how far its animation has run.
class MacosDrawerCubit : public Controller<MacosDrawerState> {
    Q_OBJECT
public:
    explicit MacosDrawerCubit(QObject* parent = nullptr);

    void toggle();
    // Values outside 0…1 are clamped; a value that is not a number is ignored.
    void updateAnimationValue(double value);
};

} // namespace kavex
