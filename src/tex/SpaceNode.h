// SPDX-License-Identifier: MIT
#pragma once

#include "Node.h"

namespace tex {

/// Horizontal space in math units (mu) or ems; not an atom.
class SpaceNode : public Node {
public:
    SpaceNode(double amount, bool inMu)
        : _amount(amount)
        , _inMu(inMu) {}
    [[nodiscard]] AtomType atomType() const override { return AtomType::None; }
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override;
    [[nodiscard]] NodeShape shape() const override {
        NodeShape s;
        s.kind = NodeShape::Kind::Silent;
        return s;
    }

private:
    double _amount;
    bool _inMu;
};

} // namespace tex
