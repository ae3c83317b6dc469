// SPDX-License-Identifier: MIT
#pragma once

#include "Node.h"

namespace tex {

/// A math character from the math font.
class SymbolNode : public Node {
public:
    // Pairs a math code point with its atom class, stores both as given, answers the type and
    // shape queries from them and leaves the drawing to the two build methods.
    SymbolNode(char32_t codePoint, AtomType type)
        : _codePoint(codePoint)
        , _type(type) {}
    [[nodiscard]] AtomType atomType() const override { return _type; }
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override;
    // `italic` is purely an output: its incoming value is overwritten.
    [[nodiscard]] BoxPtr buildNucleus(const LayoutEnv& env, double& italic) const override;
    [[nodiscard]] bool isCharacter() const override { return true; }
    [[nodiscard]] char32_t codePoint() const { return _codePoint; }
    [[nodiscard]] NodeShape shape() const override {
        NodeShape s;
        s.kind = NodeShape::Kind::Symbol;
        s.codePoint = _codePoint;
        return s;
    }

private:
    char32_t _codePoint;
    AtomType _type;
};

} // namespace tex
