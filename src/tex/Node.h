// SPDX-License-Identifier: MIT
#pragma once

#include "Box.h"
#include "LayoutEnv.h"
#include "NodeShape.h"

#include <memory>
#include <vector>

namespace tex {

/// TeX's atom classes; None marks items that take no part in inter-atom spacing.
enum class AtomType : quint8 { Ord, Op, Bin, Rel, Open, Close, Punct, Inner, None };

enum class LimitsMode : quint8 { Auto, Limits, NoLimits };

class Node;
using NodePtr = std::unique_ptr<Node>;
using NodeList = std::vector<NodePtr>;

/// A parsed atom; it knows how to lay itself out in an environment.
class Node {
public:
    virtual ~Node() = default;

    [[nodiscard]] virtual AtomType atomType() const { return AtomType::Ord; }
    [[nodiscard]] virtual BoxPtr build(const LayoutEnv& env) const = 0;
    /// The nucleus of a scripted atom: its box without the italic correction, and the correction.
    [[nodiscard]] virtual BoxPtr buildNucleus(const LayoutEnv& env, double& italic) const;
    /// A single character, whose scripts hang from the baseline (Appendix G, rule 18a).
    [[nodiscard]] virtual bool isCharacter() const { return false; }
    /// A large operator whose scripts become limits in this style.
    [[nodiscard]] virtual bool takesLimits(const LayoutEnv&) const { return false; }
    [[nodiscard]] virtual BoxPtr buildWithLimits(const LayoutEnv& env, const Node* sup,
                                                 const Node* sub) const;
    /// \limits or \nolimits; false when the atom is no operator.
    virtual bool setLimits(LimitsMode) { return false; }
    /// Style and colour switches: their children join the surrounding list for spacing.
    [[nodiscard]] virtual const NodeList* inlineChildren() const { return nullptr; }
    [[nodiscard]] virtual LayoutEnv inlineEnv(const LayoutEnv& env) const { return env; }
    /// What the atom is made of, for readers other than layout; Unknown unless it says.
    [[nodiscard]] virtual NodeShape shape() const { return {}; }
};

/// Where a line may break inside a formula: it ends at `end`, the next line resumes at
/// `resume` (the glue between is dropped).
struct LineBreak {
    double end = 0;
    double resume = 0;
};

/// Lays out a math list with TeX's inter-atom spacing (MathList.cpp); breaks, when given,
/// receives the places after the list's own relations and binary operators.
BoxPtr layoutList(const NodeList& list, const LayoutEnv& env, const char* tag = "hlist",
                  std::vector<LineBreak>* breaks = nullptr);
/// The box of a node, or an empty box for null.
BoxPtr buildOrEmpty(const Node* node, const LayoutEnv& env);
/// A glyph box for a code point of the math font at the current size.
BoxPtr mathGlyphBox(const LayoutEnv& env, char32_t codePoint, bool withItalic);
/// A glyph box for a glyph id of the math font (variants, assembly parts).
BoxPtr glyphIdBox(const LayoutEnv& env, quint32 glyph);

} // namespace tex
