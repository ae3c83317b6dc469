// SPDX-License-Identifier: MIT
#pragma once

#include "Node.h"

namespace tex {

/// A braced group or any list that acts as one atom.
class ListNode : public Node {
public:
    explicit ListNode(NodeList children, AtomType type = AtomType::Ord)
        : _children(std::move(children))
        , _type(type) {}
    [[nodiscard]] AtomType atomType() const override { return _type; }
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override;
    [[nodiscard]] const NodeList& children() const { return _children; }
    [[nodiscard]] NodeShape shape() const override {
        NodeShape s;
        s.kind = NodeShape::Kind::Group;
        s.body = &_children;
        return s;
    }

private:
    NodeList _children;
    AtomType _type;
};

} // namespace tex
