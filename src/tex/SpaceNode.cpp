// SPDX-License-Identifier: MIT
#include "SpaceNode.h"

namespace tex {

BoxPtr SpaceNode::build(const LayoutEnv& env) const {
    return Box::space(_amount * (_inMu ? env.mu() : env.size()));
}

} // namespace tex
