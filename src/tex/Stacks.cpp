// SPDX-License-Identifier: MIT
#include "Stacks.h"

#include "StackBuilder.h"

#include <algorithm>

namespace tex {

// Stacks boxes vertically, each centred on the widest one, with the base kept on the baseline.
// Each function measures its boxes before moving them into a StackBuilder, because a moved box can
// no longer be asked for its size.
BoxPtr limitsStack(const LayoutEnv& env, BoxPtr base, double italic, BoxPtr sup, BoxPtr sub) {
    double width = base->width();
    if (sup)
        width = std::max(width, sup->width());
    if (sub)
        width = std::max(width, sub->width());
    const double baseHeight = base->height();
    const double baseDepth = base->depth();
    StackBuilder stack;
    const double baseWidth = base->width();
    stack.place(std::move(base), (width - baseWidth) / 2, 0);
    if (sup) {
        // The larger of two distances wins: with base height 10, minimum gap 2, script depth 1 and
        // minimum rise 5, the rise is 10 + max(3, 5) = 15.
        const double rise =
            baseHeight + std::max(env.constant(MathConstant::UpperLimitGapMin) + sup->depth(),
                                  env.constant(MathConstant::UpperLimitBaselineRiseMin));
        const double x = (width - sup->width()) / 2 + italic / 2;
        stack.place(std::move(sup), x, -rise);
    }
    if (sub) {
        const double drop =
            baseDepth + std::max(env.constant(MathConstant::LowerLimitGapMin) + sub->height(),
                                 env.constant(MathConstant::LowerLimitBaselineDropMin));
        // The lower limit moves left by half the italic amount, the upper one right by the same.
        const double x = (width - sub->width()) / 2 - italic / 2;
        stack.place(std::move(sub), x, drop);
    }
    // A widest lower limit shifted left ends short of the full width: width 20 with italic 4 ends
    // at 18, so 20 is restored here.
    stack.setMinWidth(width);
    return stack.finish("limits");
}

BoxPtr overStack(BoxPtr base, BoxPtr over, double gap, const char* tag) {
    const double width = std::max(base->width(), over->width());
    // Adding the upper box's depth makes the gap run from its bottom edge, not from its baseline.
    const double rise = base->height() + gap + over->depth();
    const double baseX = (width - base->width()) / 2;
    const double overX = (width - over->width()) / 2;
    StackBuilder stack;
    stack.place(std::move(base), baseX, 0);
    stack.place(std::move(over), overX, -rise);
    return stack.finish(tag);
}

BoxPtr underStack(BoxPtr base, BoxPtr under, double gap, const char* tag) {
    const double width = std::max(base->width(), under->width());
    const double drop = base->depth() + gap + under->height();
    const double baseX = (width - base->width()) / 2;
    const double underX = (width - under->width()) / 2;
    StackBuilder stack;
    stack.place(std::move(base), baseX, 0);
    stack.place(std::move(under), underX, drop);
    return stack.finish(tag);
}

} // namespace tex
