// SPDX-License-Identifier: MIT
// Fractions and binomials: Appendix G, rule 15, with the OpenType MATH constants.
#include "Families.h"
#include "tex/CommandRegistry.h"
#include "tex/HBuilder.h"
#include "tex/Parser.h"
#include "tex/StackBuilder.h"
#include "tex/Stretchy.h"
#include "tex/Symbols.h"
#include "tex/TexError.h"

#include <algorithm>
#include <optional>

namespace tex {

namespace {

// Parses and sets one part above another, with or without a bar and delimiters. parseFraction,
// parseGenfrac and makeInfixFraction turn the different notations into the same FractionNode,
// which differs only in its bar, delimiters, forced style and thickness. Its build lays out both
// parts, moves them apart until the smallest allowed gaps are met, stacks them and adds delimiters
// last.
constexpr double kNullDelimiterSpaceEm = 0.12;

enum FractionKind { Frac, DFrac, TFrac, CFrac, Binom, DBinom, TBinom, GenAtop };

class FractionNode : public Node {
public:
    // A thickness of zero or less removes the bar, so \genfrac with 0pt is spaced by the rules for
    // a stack without a line, not as a fraction with an invisible one.
    FractionNode(NodeList num, NodeList den, bool bar, char32_t left, char32_t right,
                 std::optional<MathStyle::Level> forced, bool continued,
                 std::optional<Dimension> thickness = std::nullopt)
        : _num(std::move(num))
        , _den(std::move(den))
        , _bar(bar && (!thickness || thickness->value > 0))
        , _left(left)
        , _right(right)
        , _forced(forced)
        , _continued(continued)
        , _thickness(thickness) {}

    // Rule 15e: a generalised fraction is an Inner atom.
    [[nodiscard]] AtomType atomType() const override { return AtomType::Inner; }
    [[nodiscard]] BoxPtr build(const LayoutEnv& outer) const override;
    [[nodiscard]] NodeShape shape() const override {
        NodeShape s;
        s.kind = NodeShape::Kind::Fraction;
        s.body = &_num;
        s.second = &_den;
        s.bar = _bar;
        return s;
    }

private:
    NodeList _num;
    NodeList _den;
    bool _bar;
    char32_t _left;
    char32_t _right;
    // Empty means that the fraction follows the style around it.
    std::optional<MathStyle::Level> _forced;
    bool _continued;
    std::optional<Dimension> _thickness; // \genfrac and \above give their own
};

BoxPtr FractionNode::build(const LayoutEnv& outer) const {
    const LayoutEnv env = _forced ? outer.withStyle(MathStyle(*_forced, false)) : outer;
    const bool display = env.style.isDisplay();
    // \cfrac keeps both parts in display style instead of stepping down, so nested continued
    // fractions do not shrink.
    const LayoutEnv numEnv =
        env.withStyle(_continued ? MathStyle(MathStyle::Display) : env.style.fracNum());
    const LayoutEnv denEnv =
        env.withStyle(_continued ? MathStyle(MathStyle::Display, true) : env.style.fracDen());
    BoxPtr num = layoutList(_num, numEnv);
    BoxPtr den = layoutList(_den, denEnv);

    // u is how far the numerator's baseline goes up and v how far the denominator's goes down,
    // both measured from the baseline of the fraction and both positive.
    double u = 0;
    double v = 0;
    const double axis = env.axis();
    const double theta =
        _thickness ? _thickness->toPixels(env) : env.constant(MathConstant::FractionRuleThickness);
    if (_bar) {
        // Rule 15d.
        u = env.constant(display ? MathConstant::FractionNumeratorDisplayStyleShiftUp
                                 : MathConstant::FractionNumeratorShiftUp);
        v = env.constant(display ? MathConstant::FractionDenominatorDisplayStyleShiftDown
                                 : MathConstant::FractionDenominatorShiftDown);
        const double numGap = env.constant(display ? MathConstant::FractionNumDisplayStyleGapMin
                                                   : MathConstant::FractionNumeratorGapMin);
        const double denGap = env.constant(display ? MathConstant::FractionDenomDisplayStyleGapMin
                                                   : MathConstant::FractionDenominatorGapMin);
        // Space between the bottom of the numerator and the top of the bar. With u = 7, depth 2,
        // axis 2.5 and theta 0.4 it is 5 - 2.7 = 2.3; a minimum of 3 then raises u by 0.7 to 7.7.
        const double aboveBar = (u - num->depth()) - (axis + theta / 2);
        if (aboveBar < numGap)
            u += numGap - aboveBar;
        // The same test from the lower edge of the bar to the top of the denominator, which lies
        // at height - v. The two sides are corrected independently.
        const double belowBar = (axis - theta / 2) - (den->height() - v);
        if (belowBar < denGap)
            v += denGap - belowBar;
    } else {
        // Rule 15c.
        u = env.constant(display ? MathConstant::StackTopDisplayStyleShiftUp
                                 : MathConstant::StackTopShiftUp);
        v = env.constant(display ? MathConstant::StackBottomDisplayStyleShiftDown
                                 : MathConstant::StackBottomShiftDown);
        const double gapMin = env.constant(display ? MathConstant::StackDisplayStyleGapMin
                                                   : MathConstant::StackGapMin);
        // With no bar there is a single gap between the parts, and what is lacking is shared
        // equally: a clearance of 1 against a minimum of 3 moves each part by 1.
        const double clearance = (u - num->depth()) - (den->height() - v);
        if (clearance < gapMin) {
            u += (gapMin - clearance) / 2;
            v += (gapMin - clearance) / 2;
        }
    }

    const bool delimited = _left != 0 || _right != 0;
    // A fraction without delimiters gets a small blank on both sides, 1.2 at size 10, which keeps
    // its bar from touching its neighbours.
    const double pad = delimited ? 0 : kNullDelimiterSpaceEm * env.size();
    const double width = std::max(num->width(), den->width());
    StackBuilder stack;
    // The narrower part is centred over the wider: widths of 6 and 10 shift it by 2. Both offsets
    // are needed before the boxes are moved away below.
    const double numX = pad + (width - num->width()) / 2;
    const double denX = pad + (width - den->width()) / 2;
    stack.place(std::move(num), numX, -u);
    stack.place(std::move(den), denX, v);
    // The bar floats above the baseline, so its depth is negative: with axis 2.5 and theta 0.4 it
    // has height 2.7 and depth -2.3, which leaves 0.4 of ink.
    if (_bar)
        stack.place(Box::rule(width, axis + theta / 2, -(axis - theta / 2), env.colour), pad, 0);
    // The parts and the bar start after the left blank; only this width accounts for the right
    // one.
    stack.setMinWidth(width + 2 * pad);
    BoxPtr fraction = stack.finish(_bar ? "frac" : "stack");
    if (!delimited)
        return fraction;

    // Rule 15e: delimiters of the size for the style.
    const double size = (display ? 2.39 : 1.01) * env.size();
    HBuilder row;
    // The size depends on the style and not on the content: at size 10 it is 23.9 in display style
    // and 10.1 otherwise.
    row.add(sizedDelimiter(env, _left, size));
    row.add(std::move(fraction));
    row.add(sizedDelimiter(env, _right, size));
    return row.finish("binom");
}

// Nodes can only be moved, and an initialiser list would have to copy them, hence the push_back.
NodeList asList(NodePtr node) {
    NodeList list;
    list.push_back(std::move(node));
    return list;
}

NodePtr parseFraction(Parser& p, QStringView name, int kind) {
    // The arguments are read in statements of their own because each call advances the parser, and
    // C++ does not fix the order in which function arguments are evaluated.
    NodeList num = asList(p.parseArgument(name, 1));
    NodeList den = asList(p.parseArgument(name, 2));
    const bool binom = kind == Binom || kind == DBinom || kind == TBinom;
    std::optional<MathStyle::Level> forced;
    // \frac and \binom leave forced empty. \cfrac sets display style for the whole fraction here,
    // and its last constructor argument extends that to the parts.
    if (kind == DFrac || kind == DBinom || kind == CFrac)
        forced = MathStyle::Display;
    if (kind == TFrac || kind == TBinom)
        forced = MathStyle::Text;
    return std::make_unique<FractionNode>(std::move(num), std::move(den), !binom, binom ? U'(' : 0,
                                          binom ? U')' : 0, forced, kind == CFrac);
}

// A delimiter of \genfrac given as text: empty or "." for none.
char32_t delimiterOf(Parser& p, const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == u".")
        return 0;
    if (t.startsWith(u'\\')) {
        // Symbols are looked up without their backslash; an unknown one falls through to the error
        // at the end.
        if (const Symbol* s = findSymbol(QStringView(t).mid(1)))
            return s->codePoint;
    } else if (t.size() == 1) {
        // A bare < or > stands for an angle bracket, not the relation sign; any other single
        // character is used as it is.
        return t == u"<" ? 0x27E8 : t == u">" ? 0x27E9 : t[0].unicode();
    }
    (void)p;
    parseError(QStringLiteral("Invalid delimiter '%1' in \\genfrac").arg(t));
}

NodePtr parseGenfrac(Parser& p, QStringView name, int) {
    const char32_t left = delimiterOf(p, p.parseStringArgument(name, 1));
    const char32_t right = delimiterOf(p, p.parseStringArgument(name, 2));
    const QString thicknessText = p.parseStringArgument(name, 3).trimmed();
    std::optional<Dimension> thickness;
    // Empty and zero differ: empty keeps the rule thickness of the font, while 0pt takes the bar
    // away.
    if (!thicknessText.isEmpty()) {
        thickness = parseDimension(thicknessText);
        if (!thickness)
            parseError(QStringLiteral("Invalid dimension '%1' in \\genfrac").arg(thicknessText));
    }
    const QString styleText = p.parseStringArgument(name, 4).trimmed();
    std::optional<MathStyle::Level> forced;
    if (!styleText.isEmpty()) {
        // Empty text leaves the style to the surroundings. Otherwise 0 to 3 are cast straight to a
        // level, so the range check has to come before the cast.
        bool ok = false;
        const int level = styleText.toInt(&ok);
        if (!ok || level < 0 || level > 3)
            parseError(QStringLiteral("Invalid style '%1' in \\genfrac").arg(styleText));
        forced = static_cast<MathStyle::Level>(level);
    }
    NodeList num = asList(p.parseArgument(name, 5));
    NodeList den = asList(p.parseArgument(name, 6));
    return std::make_unique<FractionNode>(std::move(num), std::move(den), true, left, right, forced,
                                          false, thickness);
}

} // namespace

NodePtr makeInfixFraction(QStringView name, NodeList numerator, NodeList denominator,
                          std::optional<Dimension> thickness) {
    // Only \above passes its thickness on; the other forms ignore that parameter.
    if (name == u"above")
        return std::make_unique<FractionNode>(std::move(numerator), std::move(denominator), true, 0,
                                              0, std::nullopt, false, thickness);
    // Every name but "over" gives a stack without a bar, and a name that none of the branches
    // below match has no delimiters either.
    const bool bar = name == u"over";
    char32_t left = 0;
    char32_t right = 0;
    if (name == u"choose")
        left = U'(', right = U')';
    else if (name == u"brack")
        left = U'[', right = U']';
    else if (name == u"brace")
        left = U'{', right = U'}';
    return std::make_unique<FractionNode>(std::move(numerator), std::move(denominator), bar, left,
                                          right, std::nullopt, false);
}

// The enumerators convert to the int that parseFraction receives as kind; \genfrac needs none, as
// its arguments say everything.
void registerFractions(CommandRegistry& r) {
    r.add(u"frac", parseFraction, Frac);
    r.add(u"dfrac", parseFraction, DFrac);
    r.add(u"tfrac", parseFraction, TFrac);
    r.add(u"cfrac", parseFraction, CFrac);
    r.add(u"binom", parseFraction, Binom);
    r.add(u"dbinom", parseFraction, DBinom);
    r.add(u"tbinom", parseFraction, TBinom);
    r.add(u"genfrac", parseGenfrac);
}

} // namespace tex
