// SPDX-License-Identifier: MIT
#include "StyleNode.h"

namespace tex {

// Replaces the surrounding style with the node's own level before the children are laid out.
LayoutEnv StyleNode::inlineEnv(const LayoutEnv& env) const {
    return env.withStyle(MathStyle(_level, false));
}

BoxPtr StyleNode::build(const LayoutEnv& env) const {
    return layoutList(_children, inlineEnv(env));
}

} // namespace tex
