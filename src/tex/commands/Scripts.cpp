// SPDX-License-Identifier: MIT
// Superscripts and subscripts: Appendix G, rule 18, with the OpenType MATH constants.
#include "tex/Node.h"

#include <algorithm>

namespace tex {

AtomType ScriptsNode::atomType() const {
    return _nucleus ? _nucleus->atomType() : AtomType::Ord;
}

BoxPtr ScriptsNode::build(const LayoutEnv& env) const {
    if (_nucleus && _nucleus->takesLimits(env))
        return _nucleus->buildWithLimits(env, _sup.get(), _sub.get());

    double italic = 0;
    BoxPtr base = _nucleus ? _nucleus->buildNucleus(env, italic) : Box::space(0);
    const bool character = _nucleus && _nucleus->isCharacter();
    const bool op = _nucleus && _nucleus->atomType() == AtomType::Op;
    const LayoutEnv supEnv = env.withStyle(env.style.sup());
    const LayoutEnv subEnv = env.withStyle(env.style.sub());
    BoxPtr sup = _sup ? _sup->build(supEnv) : nullptr;
    BoxPtr sub = _sub ? _sub->build(subEnv) : nullptr;

    // Rule 18a: scripts of a compound nucleus hang from its top and bottom.
    double u = 0;
    double v = 0;
    if (!character) {
        u = base->height() - env.constant(MathConstant::SuperscriptBaselineDropMax);
        v = base->depth() + env.constant(MathConstant::SubscriptBaselineDropMin);
    }
    if (sup) {
        // Rule 18c.
        const double shiftUp = env.style.isCramped()
                                   ? env.constant(MathConstant::SuperscriptShiftUpCramped)
                                   : env.constant(MathConstant::SuperscriptShiftUp);
        u = std::max({u, shiftUp, sup->depth() + env.constant(MathConstant::SuperscriptBottomMin)});
    }
    if (sub && !sup) {
        // Rule 18b.
        v = std::max({v, env.constant(MathConstant::SubscriptShiftDown),
                      sub->height() - env.constant(MathConstant::SubscriptTopMax)});
    }
    if (sub && sup) {
        // Rules 18d and 18e: keep a minimum gap between the two scripts.
        v = std::max(v, env.constant(MathConstant::SubscriptShiftDown));
        const double gapMin = env.constant(MathConstant::SubSuperscriptGapMin);
        const double gap = (u - sup->depth()) - (sub->height() - v);
        if (gap < gapMin) {
            v += gapMin - gap;
            const double psi =
                env.constant(MathConstant::SuperscriptBottomMaxWithSubscript) - (u - sup->depth());
            if (psi > 0) {
                u += psi;
                v -= psi;
            }
        }
    }

    const double baseWidth = base->width();
    const double space = env.constant(MathConstant::SpaceAfterScript);
    double width = baseWidth;
    StackBuilder stack;
    stack.place(std::move(base), 0, 0);
    if (sup) {
        // A large operator's italic correction only pulls its subscript in; on other
        // characters it pushes the superscript out.
        const double x = baseWidth + (op ? 0 : italic);
        width = std::max(width, x + sup->width());
        stack.place(std::move(sup), x, -u);
    }
    if (sub) {
        const double x = baseWidth - (op ? italic : 0);
        width = std::max(width, x + sub->width());
        stack.place(std::move(sub), x, v);
    }
    stack.setMinWidth(width + space);
    return stack.finish("scripts");
}

} // namespace tex
