// SPDX-License-Identifier: MIT
#pragma once

#include "Node.h"

#include <QString>

namespace tex {

/// Text set in a text font (\text, \mbox), one run of one shape.
class TextNode : public Node {
public:
    TextNode(QString text, TextShape shape)
        : _text(std::move(text))
        , _shape(shape) {}
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override;
    [[nodiscard]] NodeShape shape() const override {
        NodeShape s;
        s.kind = NodeShape::Kind::Text;
        s.text = _text;
        return s;
    }

private:
    QString _text;
    TextShape _shape;
};

} // namespace tex
