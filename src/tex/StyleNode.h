// SPDX-License-Identifier: MIT
#pragma once

#include "Node.h"

namespace tex {

/// \displaystyle and friends: the rest of the group in another style.
class StyleNode : public Node {
public:
    StyleNode(MathStyle::Level level, NodeList children)
        : _level(level)
        , _children(std::move(children)) {}
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override;
    [[nodiscard]] const NodeList* inlineChildren() const override { return &_children; }
    [[nodiscard]] NodeShape shape() const override {
        NodeShape s;
        s.kind = NodeShape::Kind::Group;
        s.body = &_children;
        return s;
    }
    [[nodiscard]] LayoutEnv inlineEnv(const LayoutEnv& env) const override;

private:
    MathStyle::Level _level;
    NodeList _children;
};

} // namespace tex
