// SPDX-License-Identifier: MIT
#pragma once

#include "Node.h"

namespace tex {

/// \color: the rest of the group in another colour.
class ColourNode : public Node {
public:
    ColourNode(QRgb colour, NodeList children)
        : _colour(colour)
        , _children(std::move(children)) {}
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override;
    // Points into this node, so it is valid only as long as the node lives.
    [[nodiscard]] const NodeList* inlineChildren() const override { return &_children; }
    // Presents the node as a plain group around its children; the colour itself is not part of the
    // shape.
    [[nodiscard]] NodeShape shape() const override {
        NodeShape s;
        s.kind = NodeShape::Kind::Group;
        s.body = &_children;
        return s;
    }
    [[nodiscard]] LayoutEnv inlineEnv(const LayoutEnv& env) const override;

private:
    // Replaces the surrounding colour through inlineEnv(), so the innermost colour node wins.
    QRgb _colour;
    NodeList _children;
};

} // namespace tex
