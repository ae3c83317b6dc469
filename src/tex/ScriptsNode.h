// SPDX-License-Identifier: MIT
#pragma once

#include "Node.h"

namespace tex {

/// A nucleus with a superscript and/or subscript (either may be null).
class ScriptsNode : public Node {
public:
    ScriptsNode(NodePtr nucleus, NodePtr sup, NodePtr sub)
        : _nucleus(std::move(nucleus))
        , _sup(std::move(sup))
        , _sub(std::move(sub)) {}
    [[nodiscard]] AtomType atomType() const override;
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override;

private:
    NodePtr _nucleus;
    NodePtr _sup;
    NodePtr _sub;
};

} // namespace tex
