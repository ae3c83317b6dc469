// SPDX-License-Identifier: MIT
#include "ColourNode.h"

namespace tex {

// Lays out its children in a copy of the environment with the colour replaced, so the caller's
// environment stays unchanged.
LayoutEnv ColourNode::inlineEnv(const LayoutEnv& env) const {
    LayoutEnv e = env;
    e.colour = _colour;
    return e;
}

BoxPtr ColourNode::build(const LayoutEnv& env) const {
    return layoutList(_children, inlineEnv(env));
}

} // namespace tex
