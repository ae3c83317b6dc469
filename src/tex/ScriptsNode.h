// SPDX-License-Identifier: MIT
#pragma once

#include "Node.h"

namespace tex {

/// A nucleus with a superscript and/or subscript (either may be null). Primes written
/// before a subscript (f'_n) stand at the top of the script column, over the subscript.
class ScriptsNode : public Node {
public:
    ScriptsNode(NodePtr nucleus, NodePtr sup, NodePtr sub, int primes = 0)
        : _nucleus(std::move(nucleus))
        , _sup(std::move(sup))
        , _sub(std::move(sub))
        , _primes(primes) {}
    [[nodiscard]] AtomType atomType() const override;
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override;
    [[nodiscard]] NodeShape shape() const override {
        NodeShape s;
        s.kind = NodeShape::Kind::Scripts;
        s.base = _nucleus.get();
        s.upper = _sup.get();
        s.lower = _sub.get();
        s.primes = _primes;
        return s;
    }

private:
    NodePtr _nucleus;
    NodePtr _sup;
    NodePtr _sub;
    int _primes = 0;
};

} // namespace tex
