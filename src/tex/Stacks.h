// SPDX-License-Identifier: MIT
#pragma once

#include "Node.h"

namespace tex {

/// Limits above and below an operator (Appendix G, rule 13a); either may be null.
BoxPtr limitsStack(const LayoutEnv& env, BoxPtr base, double italic, BoxPtr sup, BoxPtr sub);

/// `over` centred above `base`, its ink `gap` pixels above the base's top.
BoxPtr overStack(BoxPtr base, BoxPtr over, double gap, const char* tag);

/// `under` centred below `base`, its ink `gap` pixels below the base's bottom.
BoxPtr underStack(BoxPtr base, BoxPtr under, double gap, const char* tag);

} // namespace tex
