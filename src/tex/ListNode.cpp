// SPDX-License-Identifier: MIT
#include "ListNode.h"

namespace tex {

BoxPtr ListNode::build(const LayoutEnv& env) const {
    return layoutList(_children, env);
}

} // namespace tex
