// SPDX-License-Identifier: MIT
#pragma once

#include "Box.h"
#include "LayoutEnv.h"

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
};

/// A math character from the math font.
class SymbolNode : public Node {
public:
    SymbolNode(char32_t codePoint, AtomType type)
        : _codePoint(codePoint)
        , _type(type) {}
    [[nodiscard]] AtomType atomType() const override { return _type; }
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override;
    [[nodiscard]] BoxPtr buildNucleus(const LayoutEnv& env, double& italic) const override;
    [[nodiscard]] bool isCharacter() const override { return true; }
    [[nodiscard]] char32_t codePoint() const { return _codePoint; }

private:
    char32_t _codePoint;
    AtomType _type;
};

/// A braced group or any list that acts as one atom.
class ListNode : public Node {
public:
    explicit ListNode(NodeList children, AtomType type = AtomType::Ord)
        : _children(std::move(children))
        , _type(type) {}
    [[nodiscard]] AtomType atomType() const override { return _type; }
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override;
    [[nodiscard]] const NodeList& children() const { return _children; }

private:
    NodeList _children;
    AtomType _type;
};

/// Horizontal space in math units (mu) or ems; not an atom.
class SpaceNode : public Node {
public:
    SpaceNode(double amount, bool inMu)
        : _amount(amount)
        , _inMu(inMu) {}
    [[nodiscard]] AtomType atomType() const override { return AtomType::None; }
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override;

private:
    double _amount;
    bool _inMu;
};

/// \displaystyle and friends: the rest of the group in another style.
class StyleNode : public Node {
public:
    StyleNode(MathStyle::Level level, NodeList children)
        : _level(level)
        , _children(std::move(children)) {}
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override;
    [[nodiscard]] const NodeList* inlineChildren() const override { return &_children; }
    [[nodiscard]] LayoutEnv inlineEnv(const LayoutEnv& env) const override;

private:
    MathStyle::Level _level;
    NodeList _children;
};

/// \color: the rest of the group in another colour.
class ColourNode : public Node {
public:
    ColourNode(QRgb colour, NodeList children)
        : _colour(colour)
        , _children(std::move(children)) {}
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override;
    [[nodiscard]] const NodeList* inlineChildren() const override { return &_children; }
    [[nodiscard]] LayoutEnv inlineEnv(const LayoutEnv& env) const override;

private:
    QRgb _colour;
    NodeList _children;
};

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

/// Lays out a math list with TeX's inter-atom spacing (MathList.cpp).
BoxPtr layoutList(const NodeList& list, const LayoutEnv& env, const char* tag = "hlist");
/// The box of a node, or an empty box for null.
BoxPtr buildOrEmpty(const Node* node, const LayoutEnv& env);
/// A glyph box for a code point of the math font at the current size.
BoxPtr mathGlyphBox(const LayoutEnv& env, char32_t codePoint, bool withItalic);
/// A glyph box for a glyph id of the math font (variants, assembly parts).
BoxPtr glyphIdBox(const LayoutEnv& env, quint32 glyph);

} // namespace tex
