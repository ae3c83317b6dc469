// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace tex {

class Node;
using NodeList = std::vector<std::unique_ptr<Node>>;

/// What a parsed atom is made of, for readers of the formula other than layout (a screen
/// reader's spoken form). Parts point into the atom and live as long as it does.
struct NodeShape {
    enum class Kind : quint8 {
        Unknown,   ///< nothing a reader can rely on
        Silent,    ///< space, phantoms: nothing to read
        Symbol,    ///< codePoint
        Text,      ///< text
        Group,     ///< body (or base alone), read in order
        Scripts,   ///< base with upper (superscript) and lower (subscript), primes
        Fraction,  ///< body over second; bar false for a binomial
        Radical,   ///< base under the sign, upper the index
        Operator,  ///< codePoint (∑, ∫) or body (the letters of sin, lim)
        Delimited, ///< codePoint, body, closing: \left( … \right)
        Accent,    ///< codePoint (the mark) over or under base
        Table,     ///< rows of cells; text is the environment's name (pmatrix, cases)
    };

    Kind kind = Kind::Unknown;
    char32_t codePoint = 0;
    char32_t closing = 0;
    QString text;
    const Node* base = nullptr;
    const Node* upper = nullptr;
    const Node* lower = nullptr;
    const NodeList* body = nullptr;
    const NodeList* second = nullptr;
    const std::vector<std::vector<NodeList>>* rows = nullptr;
    int primes = 0;
    bool bar = true;
};

} // namespace tex
