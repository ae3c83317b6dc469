// SPDX-License-Identifier: MIT
// Large operators (Appendix G, rule 13), named operators, \operatorname, the class
// commands (\mathbin …) and \overset, \underset, \stackrel.
#include "Families.h"
#include "tex/CommandRegistry.h"
#include "tex/HBuilder.h"
#include "tex/Parser.h"
#include "tex/SpaceNode.h"
#include "tex/Stacks.h"
#include "tex/Stretchy.h"
#include "tex/SymbolNode.h"

#include <string_view>

namespace tex {

namespace {

// An operator that is either one large symbol or a word. With a code point the name list is empty;
// with code point 0 the list holds the word or the argument, and the glyph code is skipped. Both
// kinds build a nucleus first. build() returns it for use on its own or with scripts at the side,
// and buildWithLimits() puts the scripts above and below.
class OperatorNode : public Node {
public:
    OperatorNode(char32_t codePoint, NodeList name, bool limitsInDisplay)
        : _codePoint(codePoint)
        , _name(std::move(name))
        , _limitsInDisplay(limitsInDisplay) {}
    [[nodiscard]] AtomType atomType() const override { return AtomType::Op; }
    // An explicit mode wins over the default. In Auto mode \sum stacks its limits in display style
    // and sets them at the side in text style, while \int keeps them at the side in both.
    [[nodiscard]] bool takesLimits(const LayoutEnv& env) const override {
        return _mode == LimitsMode::Limits ||
               (_mode == LimitsMode::Auto && _limitsInDisplay && env.style.isDisplay());
    }
    // body points at this node's own list, so the shape must not outlive the node.
    [[nodiscard]] NodeShape shape() const override {
        NodeShape s;
        s.kind = NodeShape::Kind::Operator;
        s.codePoint = _codePoint;
        s.body = &_name;
        return s;
    }
    // Returning true says that the mode was taken. A later call replaces an earlier one, so the
    // last of several wins.
    bool setLimits(LimitsMode mode) override {
        _mode = mode;
        return true;
    }
    // Returns the operator without its italic correction and reports that through italic, because
    // the two callers use it differently: build() adds it as space, buildWithLimits() hands it to
    // the stack.
    [[nodiscard]] BoxPtr buildNucleus(const LayoutEnv& env, double& italic) const override {
        if (_codePoint == 0) {
            italic = 0;
            return layoutList(_name, env.withStyle(env.style), "opname");
        }
        const FontFile& font = env.fonts->math();
        quint32 glyph = font.glyphFor(_codePoint);
        if (env.style.isDisplay() && glyph != 0) {
            // Rule 13: the larger form in display style.
            const int minHeight =
                env.fonts->mathTable().constant(MathConstant::DisplayOperatorMinHeight);
            // Takes the first variant that reaches the minimum height, which relies on the list
            // running from small to large. With a minimum of 1300 and variants of 1000, 1400 and
            // 2000, the 1400 one is used. If none is tall enough, the last one stays, and an empty
            // list leaves the plain glyph.
            const auto variants = env.fonts->mathTable().variants(glyph, false);
            for (const GlyphVariant& v : variants) {
                glyph = v.glyph;
                if (v.advance >= minHeight)
                    break;
            }
        }
        // Glyph 0 means the math font lacks the character, so the box is then made from the code
        // point instead.
        BoxPtr box = glyph ? glyphIdBox(env, glyph) : mathGlyphBox(env, _codePoint, false);
        // Must be read before the box is moved away in the next statement.
        italic = box->italic();
        return centredOnAxis(env, std::move(box), "op");
    }
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override {
        double italic = 0;
        BoxPtr box = buildNucleus(env, italic);
        // Only a positive correction adds space. It keeps what follows clear of a slanted sign
        // such as the integral.
        if (italic <= 0)
            return box;
        HBuilder row;
        row.add(std::move(box));
        row.kern(italic);
        return row.finish("op");
    }
    // Either script may be null, and the stack then gets null on that side. Each script is laid
    // out in its own smaller style, while the nucleus keeps the style of the formula.
    [[nodiscard]] BoxPtr buildWithLimits(const LayoutEnv& env, const Node* sup,
                                         const Node* sub) const override {
        double italic = 0;
        BoxPtr base = buildNucleus(env, italic);
        return limitsStack(env, std::move(base), italic,
                           sup ? sup->build(env.withStyle(env.style.sup())) : nullptr,
                           sub ? sub->build(env.withStyle(env.style.sub())) : nullptr);
    }

private:
    char32_t _codePoint;
    NodeList _name;
    bool _limitsInDisplay;
    LimitsMode _mode = LimitsMode::Auto;
};

struct BigOperator {
    const char16_t* name;
    char32_t codePoint;
    bool limits;
};

// A row's position is the number its command is registered with, so rows can be moved or added
// freely. One code point may occur in several rows: 0x222B stands for \int, \intop and \smallint,
// which matters to makeTypedOperator().
constexpr BigOperator kBigOperators[] = {
    {u"sum", 0x2211, true},      {u"prod", 0x220F, true},     {u"coprod", 0x2210, true},
    {u"bigcup", 0x22C3, true},   {u"bigcap", 0x22C2, true},   {u"bigvee", 0x22C1, true},
    {u"bigwedge", 0x22C0, true}, {u"bigoplus", 0x2A01, true}, {u"bigotimes", 0x2A02, true},
    {u"bigodot", 0x2A00, true},  {u"biguplus", 0x2A04, true}, {u"bigsqcup", 0x2A06, true},
    {u"int", 0x222B, false},     {u"iint", 0x222C, false},    {u"iiint", 0x222D, false},
    {u"iiiint", 0x2A0C, false},  {u"oint", 0x222E, false},    {u"oiint", 0x222F, false},
    {u"oiiint", 0x2230, false},  {u"intop", 0x222B, true},    {u"smallint", 0x222B, false},
};

// index comes from the loop in registerOperators(), so it lies within the table and isn't checked
// again.
NodePtr parseBigOperator(Parser&, QStringView, int index) {
    const BigOperator& op = kBigOperators[index];
    return std::make_unique<OperatorNode>(op.codePoint, NodeList{}, op.limits);
}

// name is what the user types and text is what is set. They differ where the printed form has a
// space: \limsup prints "lim sup".
struct NamedOperator {
    const char16_t* name;
    const char16_t* text;
    bool limits;
};

constexpr NamedOperator kNamedOperators[] = {
    {u"arcsin", u"arcsin", false},
    {u"arccos", u"arccos", false},
    {u"arctan", u"arctan", false},
    {u"arctg", u"arctg", false},
    {u"arcctg", u"arcctg", false},
    {u"arg", u"arg", false},
    {u"cos", u"cos", false},
    {u"cosh", u"cosh", false},
    {u"cot", u"cot", false},
    {u"coth", u"coth", false},
    {u"csc", u"csc", false},
    {u"ctg", u"ctg", false},
    {u"cth", u"cth", false},
    {u"deg", u"deg", false},
    {u"dim", u"dim", false},
    {u"exp", u"exp", false},
    {u"hom", u"hom", false},
    {u"ker", u"ker", false},
    {u"lg", u"lg", false},
    {u"ln", u"ln", false},
    {u"log", u"log", false},
    {u"sec", u"sec", false},
    {u"sin", u"sin", false},
    {u"sinh", u"sinh", false},
    {u"sh", u"sh", false},
    {u"ch", u"ch", false},
    {u"tan", u"tan", false},
    {u"tanh", u"tanh", false},
    {u"tg", u"tg", false},
    {u"th", u"th", false},
    {u"cosec", u"cosec", false},
    {u"det", u"det", true},
    {u"gcd", u"gcd", true},
    {u"inf", u"inf", true},
    {u"lim", u"lim", true},
    {u"liminf", u"lim inf", true},
    {u"limsup", u"lim sup", true},
    {u"max", u"max", true},
    {u"min", u"min", true},
    {u"Pr", u"Pr", true},
    {u"sup", u"sup", true},
    {u"argmax", u"arg max", true},
    {u"argmin", u"arg min", true},
    {u"injlim", u"inj lim", true},
    {u"projlim", u"proj lim", true},
    // Not in LaTeX itself, but common in answers: set upright like the others.
    {u"sgn", u"sgn", false},
    {u"tr", u"tr", false},
    {u"Tr", u"Tr", false},
    {u"rank", u"rank", false},
    {u"diag", u"diag", false},
    {u"erf", u"erf", false},
    {u"Var", u"Var", false},
    {u"Cov", u"Cov", false},
};

// Makes one ordinary symbol per letter, so no operator or relation spacing gets between the
// letters, and a space node for each blank.
NodeList uprightWord(Parser& p, QStringView text) {
    NodeList list;
    for (const QChar c : text) {
        if (c == u' ')
            list.push_back(std::make_unique<SpaceNode>(3, true));
        else
            list.push_back(std::make_unique<SymbolNode>(c.unicode(), AtomType::Ord));
    }
    // These nodes come from a table and not from the input, so they are added to the parser's
    // count here. "lim inf" counts as 7, with the blank included.
    p.countAtoms(static_cast<int>(text.size()));
    return list;
}

NodePtr parseNamedOperator(Parser& p, QStringView, int index) {
    const NamedOperator& op = kNamedOperators[index];
    return std::make_unique<OperatorNode>(0, uprightWord(p, QStringView(op.text)), op.limits);
}

// A star asks for limits in display style, so \operatorname*{foo}_x puts the x underneath there,
// while the form without a star keeps it at the side.
NodePtr parseOperatorName(Parser& p, QStringView name, int) {
    bool star = false;
    if (p.peekToken().isChar(U'*')) {
        p.nextToken();
        star = true;
    }
    // The variant has to be set before the argument is read, since its symbols are made during
    // parsing. The old value is put back afterwards, so that the rest of the formula keeps its
    // letter style.
    const MathVariant saved = p.variant();
    p.setVariant(MathVariant::Upright);
    NodePtr body = p.parseArgument(name, 1);
    p.setVariant(saved);
    NodeList list;
    list.push_back(std::move(body));
    return std::make_unique<OperatorNode>(0, std::move(list), star);
}

// Changes only the class that the neighbours see, and with it the spacing around the body. The box
// is the body's own, unaltered.
class ClassNode : public Node {
public:
    ClassNode(NodePtr body, AtomType type)
        : _body(std::move(body))
        , _type(type) {}
    [[nodiscard]] AtomType atomType() const override { return _type; }
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override { return _body->build(env); }
    [[nodiscard]] NodeShape shape() const override {
        NodeShape s;
        s.kind = NodeShape::Kind::Group;
        s.base = _body.get();
        return s;
    }

private:
    NodePtr _body;
    AtomType _type;
};

NodePtr parseClass(Parser& p, QStringView name, int type) {
    NodePtr body = p.parseArgument(name, 1);
    // \mathop needs an operator node, because ClassNode doesn't override the functions for limits.
    // The last argument makes it behave like \sum: limits above and below in display style, at the
    // side elsewhere.
    if (static_cast<AtomType>(type) == AtomType::Op) {
        NodeList list;
        list.push_back(std::move(body));
        return std::make_unique<OperatorNode>(0, std::move(list), true);
    }
    return std::make_unique<ClassNode>(std::move(body), static_cast<AtomType>(type));
}

// \overset{over}{base}, \underset{under}{base}, \stackrel{over}{rel}: the base keeps its
// class and takes the script as a limit.
class OverUnderNode : public Node {
public:
    OverUnderNode(NodePtr base, NodePtr script, bool over, AtomType type)
        : _base(std::move(base))
        , _script(std::move(script))
        , _over(over)
        , _type(type) {}
    [[nodiscard]] AtomType atomType() const override { return _type; }
    // The script is stacked in every style, unlike the limits of an operator in Auto mode. Its
    // size follows its side: superscript style above, subscript style below. The unused side is
    // passed as null.
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override {
        BoxPtr base = _base->build(env);
        BoxPtr script = _script->build(env.withStyle(_over ? env.style.sup() : env.style.sub()));
        return _over ? limitsStack(env, std::move(base), 0, std::move(script), nullptr)
                     : limitsStack(env, std::move(base), 0, nullptr, std::move(script));
    }

private:
    NodePtr _base;
    NodePtr _script;
    bool _over;
    AtomType _type;
};

enum OverUnderKind { OverSet, UnderSet, StackRel };

// The script comes first in the source and the base second, so they must be read in this order.
NodePtr parseOverUnder(Parser& p, QStringView name, int kind) {
    NodePtr script = p.parseArgument(name, 1);
    NodePtr base = p.parseArgument(name, 2);
    // Read while base is still held here, since the next statement moves it into the node.
    // \overset{!}{=} stays a relation because its base is one, while \stackrel makes a relation of
    // whatever base it gets.
    const AtomType type = kind == StackRel ? AtomType::Rel : base->atomType();
    return std::make_unique<OverUnderNode>(std::move(base), std::move(script), kind != UnderSet,
                                           type);
}

} // namespace

// Makes the node for a large operator typed as a character instead of a command, or returns null
// if the character isn't in the table. \intop shares its code point with \int and is passed over,
// so a typed integral sign keeps its limits at the side wherever the rows stand.
NodePtr makeTypedOperator(char32_t codePoint) {
    for (const BigOperator& op : kBigOperators)
        if (op.codePoint == codePoint && std::u16string_view(op.name) != u"intop")
            return std::make_unique<OperatorNode>(op.codePoint, NodeList{}, op.limits);
    return nullptr;
}

// The loops register each row under its own index, which the parse functions use to find the row
// again. For the class commands the number is the AtomType itself, which parseClass() casts back.
void registerOperators(CommandRegistry& r) {
    for (int i = 0; i < static_cast<int>(std::size(kBigOperators)); ++i)
        r.add(kBigOperators[i].name, parseBigOperator, i);
    for (int i = 0; i < static_cast<int>(std::size(kNamedOperators)); ++i)
        r.add(kNamedOperators[i].name, parseNamedOperator, i);
    r.add(u"operatorname", parseOperatorName);
    r.add(u"mathop", parseClass, static_cast<int>(AtomType::Op));
    r.add(u"mathord", parseClass, static_cast<int>(AtomType::Ord));
    r.add(u"mathbin", parseClass, static_cast<int>(AtomType::Bin));
    r.add(u"mathrel", parseClass, static_cast<int>(AtomType::Rel));
    r.add(u"mathopen", parseClass, static_cast<int>(AtomType::Open));
    r.add(u"mathclose", parseClass, static_cast<int>(AtomType::Close));
    r.add(u"mathpunct", parseClass, static_cast<int>(AtomType::Punct));
    r.add(u"mathinner", parseClass, static_cast<int>(AtomType::Inner));
    r.add(u"overset", parseOverUnder, OverSet);
    r.add(u"underset", parseOverUnder, UnderSet);
    r.add(u"stackrel", parseOverUnder, StackRel);
}

} // namespace tex
