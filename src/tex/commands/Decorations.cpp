// SPDX-License-Identifier: MIT
// \boxed, phantoms, \smash, \not, braces with labels and extensible arrows with labels.
#include "Families.h"
#include "tex/CommandRegistry.h"
#include "tex/HBuilder.h"
#include "tex/ListNode.h"
#include "tex/Parser.h"
#include "tex/StackBuilder.h"
#include "tex/Stacks.h"
#include "tex/Stretchy.h"
#include "tex/SymbolNode.h"
#include "tex/Symbols.h"

#include <algorithm>

namespace tex {

namespace {

// Builds nodes that draw something over, under, around or through a body, or that change the space
// it takes. Each parse function reads its arguments and creates a node, and the node does its
// measuring and drawing later in build(). The integer given at registration reaches the parse
// function as its last parameter and selects a variant or an arrow's code point, so one function
// serves a whole family of commands. The build methods share a pattern: lay out the body, read its
// size, then move it into a stack or list.
class BoxedNode : public Node {
public:
    explicit BoxedNode(NodePtr body)
        : _body(std::move(body)) {}
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override {
        // \fboxsep 3pt and \fboxrule 0.4pt of a 10pt font.
        const double pad = 0.3 * env.size();
        const double rule = 0.04 * env.size();
        // amsmath sets the boxed formula in display style, inline too.
        BoxPtr body = _body->build(env.withStyle(MathStyle(MathStyle::Display)));
        const double w = body->width() + 2 * (pad + rule);
        const double h = body->height() + pad + rule;
        const double d = body->depth() + pad + rule;
        StackBuilder s;
        // A negative depth lifts the lower edge above the baseline. At size 10 with a body height
        // of 7, h is 10.4 and the depth is -10, which leaves a bar 0.4 thick at the top. The
        // bottom bar uses a negative height in the same way.
        s.place(Box::rule(w, h, -(h - rule), env.colour), 0, 0);
        s.place(Box::rule(w, -(d - rule), d, env.colour), 0, 0);
        s.place(Box::rule(rule, h, d, env.colour), 0, 0);
        s.place(Box::rule(rule, h, d, env.colour), w - rule, 0);
        s.place(std::move(body), pad + rule, 0);
        return s.finish("boxed");
    }

private:
    NodePtr _body;
};

NodePtr parseBoxed(Parser& p, QStringView name, int) {
    return std::make_unique<BoxedNode>(p.parseArgument(name, 1));
}

// These values travel as plain integers through the registry and are cast back in parsePhantom, so
// they are to be registered by name.
enum PhantomKind { Phantom, HPhantom, VPhantom, Smash };

class PhantomNode : public Node {
public:
    PhantomNode(NodePtr body, PhantomKind kind)
        : _body(std::move(body))
        , _kind(kind) {}
    // Taking the body's type keeps the spacing to the neighbours as it would be around the visible
    // body.
    [[nodiscard]] AtomType atomType() const override { return _body->atomType(); }
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override {
        // The body is laid out even when it will not be shown, because its measurements are
        // needed. The three phantom kinds then drop it and return empty space.
        BoxPtr body = _body->build(env);
        switch (_kind) {
        case Phantom:
            return Box::space(body->width(), body->height(), body->depth());
        case HPhantom:
            return Box::space(body->width());
        case VPhantom:
            return Box::space(0, body->height(), body->depth());
        case Smash:
            break;
        }
        // Smash keeps the ink and the width but reports no height or depth, so the body can stick
        // out without pushing lines apart. The width has to be read before the body is moved away.
        const double w = body->width();
        std::vector<Box::Child> children;
        children.push_back({std::move(body), 0, 0});
        return Box::list("smash", std::move(children), w, 0, 0);
    }

private:
    NodePtr _body;
    PhantomKind _kind;
};

NodePtr parsePhantom(Parser& p, QStringView name, int kind) {
    return std::make_unique<PhantomNode>(p.parseArgument(name, 1), static_cast<PhantomKind>(kind));
}

// Looks up the ready-made negated character, for example U+2209 for U+2208. The distance between
// the two varies, so it cannot be computed. A result of 0 means there is none, and parseNot then
// draws a stroke instead.
char32_t negated(char32_t cp) {
    switch (cp) {
    case U'=':
        return 0x2260;
    case U'<':
        return 0x226E;
    case U'>':
        return 0x226F;
    case 0x2208:
        return 0x2209;
    case 0x220B:
        return 0x220C;
    case 0x2261:
        return 0x2262;
    case 0x2282:
        return 0x2284;
    case 0x2283:
        return 0x2285;
    case 0x2286:
        return 0x2288;
    case 0x2287:
        return 0x2289;
    case 0x223C:
        return 0x2241;
    case 0x2248:
        return 0x2249;
    case 0x2245:
        return 0x2247;
    case 0x2243:
        return 0x2244;
    case 0x2264:
        return 0x2270;
    case 0x2265:
        return 0x2271;
    case 0x2223:
        return 0x2224;
    case 0x2225:
        return 0x2226;
    case 0x2203:
        return 0x2204;
    case 0x227A:
        return 0x2280;
    case 0x227B:
        return 0x2281;
    case 0x22A2:
        return 0x22AC;
    case 0x22A8:
        return 0x22AD;
    case 0x2192:
        return 0x219B;
    case 0x2190:
        return 0x219A;
    case 0x2194:
        return 0x21AE;
    case 0x21D2:
        return 0x21CF;
    case 0x21D0:
        return 0x21CD;
    case 0x21D4:
        return 0x21CE;
    default:
        return 0;
    }
}

// \not over a symbol without a negated form: a long solidus centred on it.
class NotNode : public Node {
public:
    explicit NotNode(NodePtr body)
        : _body(std::move(body)) {}
    // Matches the type parseNot gives to a ready-made negated symbol, so both forms are spaced as
    // relations.
    [[nodiscard]] AtomType atomType() const override { return AtomType::Rel; }
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override {
        BoxPtr body = _body->build(env);
        BoxPtr slash = mathGlyphBox(env, 0x29F8, false);
        const double w = body->width();
        // The offset turns negative when the stroke is wider than the body: a stroke of 6 over a
        // body of 4 starts at -1 and sticks out equally on both sides.
        const double slashX = (w - slash->width()) / 2;
        StackBuilder s;
        s.place(std::move(body), 0, 0);
        s.place(std::move(slash), slashX, 0);
        s.setMinWidth(w);
        return s.finish("not");
    }

private:
    NodePtr _body;
};

// Only an argument that parsed directly to a SymbolNode can be swapped for a single character.
// Anything else, and a symbol missing from the table, keeps its body and gets the stroke.
NodePtr parseNot(Parser& p, QStringView name, int) {
    NodePtr body = p.parseArgument(name, 1);
    if (const auto* symbol = dynamic_cast<const SymbolNode*>(body.get()))
        if (const char32_t n = negated(symbol->codePoint()))
            return std::make_unique<SymbolNode>(n, AtomType::Rel);
    return std::make_unique<NotNode>(std::move(body));
}

// \overbrace{body}^{label}: the brace stretches over the body; scripts become limits.
class BraceNode : public Node {
public:
    BraceNode(NodePtr body, bool over)
        : _body(std::move(body))
        , _over(over) {}
    [[nodiscard]] AtomType atomType() const override { return AtomType::Ord; }
    // Has the scripts handed to buildWithLimits, which sets them above and below the brace instead
    // of at its side.
    [[nodiscard]] bool takesLimits(const LayoutEnv&) const override { return true; }
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override {
        return buildWithLimits(env, nullptr, nullptr);
    }
    [[nodiscard]] BoxPtr buildWithLimits(const LayoutEnv& env, const Node* sup,
                                         const Node* sub) const override {
        BoxPtr body = _body->build(env);
        // The brace is sized from the body's width, so this has to happen before the body is moved
        // into the stack.
        BoxPtr brace = stretchyGlyph(env, _over ? 0x23DE : 0x23DF, body->width(), true);
        // The gap is named from the brace's point of view: the body lies below an overbrace and
        // above an underbrace.
        const double gap = env.constant(_over ? MathConstant::StretchStackGapBelowMin
                                              : MathConstant::StretchStackGapAboveMin);
        BoxPtr braced = _over ? overStack(std::move(body), std::move(brace), gap, "overbrace")
                              : underStack(std::move(body), std::move(brace), gap, "underbrace");
        if (!sup && !sub)
            return braced;
        // Either script may be missing and is then passed on as null, so a label on one side needs
        // no counterpart on the other.
        return limitsStack(env, std::move(braced), 0,
                           sup ? sup->build(env.withStyle(env.style.sup())) : nullptr,
                           sub ? sub->build(env.withStyle(env.style.sub())) : nullptr);
    }

private:
    NodePtr _body;
    bool _over;
};

NodePtr parseBrace(Parser& p, QStringView name, int over) {
    return std::make_unique<BraceNode>(p.parseArgument(name, 1), over != 0);
}

// \xrightarrow[below]{above}: an arrow as long as its labels, as a relation.
class ExtensibleArrowNode : public Node {
public:
    ExtensibleArrowNode(char32_t arrow, NodePtr above, NodePtr below)
        : _arrow(arrow)
        , _above(std::move(above))
        , _below(std::move(below)) {}
    [[nodiscard]] AtomType atomType() const override { return AtomType::Rel; }
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override {
        const LayoutEnv scriptEnv = env.withStyle(env.style.sup());
        BoxPtr above = buildOrEmpty(_above.get(), scriptEnv);
        // The lower label is optional and may be null, which is why the width below and the second
        // stack both test for it.
        BoxPtr below = _below ? _below->build(env.withStyle(env.style.sub())) : nullptr;
        const double pad = 0.5 * env.size();
        // The widest label sets the length, with half the font size as the least and another half
        // added. At size 10, labels of 12 and 20 give 20 + 5 = 25, and empty labels give 5 + 5 =
        // 10.
        const double width =
            std::max({above->width(), below ? below->width() : 0.0, 0.5 * env.size()}) + pad;
        BoxPtr arrow = stretchyGlyph(env, _arrow, width, true);
        const double gapAbove = env.constant(MathConstant::StretchStackGapAboveMin);
        const double gapBelow = env.constant(MathConstant::StretchStackGapBelowMin);
        // The upper label goes on first and the lower one is then set under the combined box, so
        // both lie outward from the arrow.
        BoxPtr box = overStack(std::move(arrow), std::move(above), gapAbove, "xarrow");
        if (below)
            box = underStack(std::move(box), std::move(below), gapBelow, "xarrow");
        HBuilder row;
        // A small kern on each side, 1 at size 10, keeps the arrow from touching its neighbours,
        // in addition to any relation spacing.
        row.kern(0.1 * env.size());
        row.add(std::move(box));
        row.kern(0.1 * env.size());
        return row.finish("xarrow");
    }

private:
    char32_t _arrow;
    NodePtr _above;
    NodePtr _below;
};

// The optional lower label comes first in the source and has to be read first. Without it, below
// stays null.
NodePtr parseExtensibleArrow(Parser& p, QStringView name, int arrow) {
    NodePtr below;
    if (auto opt = p.parseOptionalArgument())
        below = std::make_unique<ListNode>(std::move(*opt));
    NodePtr above = p.parseArgument(name, 1);
    return std::make_unique<ExtensibleArrowNode>(static_cast<char32_t>(arrow), std::move(above),
                                                 std::move(below));
}

enum CancelKind { Cancel, BCancel, XCancel, StrikeOut };

// \cancel and friends: strokes across the body, a little beyond its ink.
class CancelNode : public Node {
public:
    CancelNode(NodePtr body, CancelKind kind)
        : _body(std::move(body))
        , _kind(kind) {}
    [[nodiscard]] AtomType atomType() const override { return _body->atomType(); }
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override {
        BoxPtr body = _body->build(env);
        const double pad = 0.1 * env.size();
        const double t = env.constant(MathConstant::FractionRuleThickness);
        // The width stays that of the body while height and depth grow by the padding, so the
        // diagonals overshoot only at top and bottom. All three are read before the body is moved.
        const double w = body->width();
        const double h = body->height() + pad;
        const double d = body->depth() + pad;
        StackBuilder s;
        s.place(std::move(body), 0, 0);
        // The bar is centred on the math axis: with the axis at 2.5 and t at 0.4 it runs from 2.3
        // to 2.7. XCancel skips this test but passes both of the next two, which gives it both
        // diagonals.
        if (_kind == StrikeOut)
            s.place(Box::rule(w, env.axis() + t / 2, -(env.axis() - t / 2), env.colour), 0, 0);
        if (_kind == Cancel || _kind == XCancel)
            s.place(Box::line(w, h, d, true, t, env.colour), 0, 0);
        if (_kind == BCancel || _kind == XCancel)
            s.place(Box::line(w, h, d, false, t, env.colour), 0, 0);
        s.setMinWidth(w);
        return s.finish("cancel");
    }

private:
    NodePtr _body;
    CancelKind _kind;
};

NodePtr parseCancel(Parser& p, QStringView name, int kind) {
    return std::make_unique<CancelNode>(p.parseArgument(name, 1), static_cast<CancelKind>(kind));
}

// \dots as amsmath chooses: centred before a binary operator or a relation, low otherwise.
NodePtr parseDots(Parser& p, QStringView, int) {
    // Spaces are skipped so that the peek sees the next real token. It is only looked at, not
    // consumed, and is parsed normally afterwards.
    p.skipSpaces();
    const Token& next = p.peekToken();
    // Ordinary is the fallback, so an unknown command or another kind of token, such as a closing
    // brace, gives low dots. Before a plus sign the dots are centred, before a comma they are low.
    AtomType type = AtomType::Ord;
    if (next.is(TokenKind::Other) || next.is(TokenKind::Letter))
        type = mathCharacter(next.ch).type;
    else if (next.is(TokenKind::Command))
        if (const Symbol* s = findSymbol(next.name))
            type = s->type;
    const bool centred = type == AtomType::Bin || type == AtomType::Rel;
    // The following token affects only the glyph; the node is an inner atom in both cases.
    return std::make_unique<SymbolNode>(centred ? 0x22EF : 0x2026, AtomType::Inner);
}

} // namespace

void registerDecorations(CommandRegistry& r) {
    r.add(u"boxed", parseBoxed);
    r.add(u"cancel", parseCancel, Cancel);
    r.add(u"bcancel", parseCancel, BCancel);
    r.add(u"xcancel", parseCancel, XCancel);
    r.add(u"sout", parseCancel, StrikeOut);
    r.add(u"phantom", parsePhantom, Phantom, AnyMode);
    r.add(u"hphantom", parsePhantom, HPhantom, AnyMode);
    r.add(u"vphantom", parsePhantom, VPhantom, AnyMode);
    r.add(u"smash", parsePhantom, Smash);
    r.add(u"not", parseNot);
    r.add(u"dots", parseDots);
    r.add(u"overbrace", parseBrace, 1);
    r.add(u"underbrace", parseBrace, 0);
    // The \ce translator writes this command and \xleftarrow, \xleftrightarrow and
    // \xrightleftharpoons by name, so renaming one of them breaks reaction arrows.
    r.add(u"xrightarrow", parseExtensibleArrow, 0x2192);
    r.add(u"xleftarrow", parseExtensibleArrow, 0x2190);
    r.add(u"xleftrightarrow", parseExtensibleArrow, 0x2194);
    r.add(u"xRightarrow", parseExtensibleArrow, 0x21D2);
    r.add(u"xLeftarrow", parseExtensibleArrow, 0x21D0);
    r.add(u"xLeftrightarrow", parseExtensibleArrow, 0x21D4);
    r.add(u"xmapsto", parseExtensibleArrow, 0x21A6);
    r.add(u"xhookrightarrow", parseExtensibleArrow, 0x21AA);
    r.add(u"xhookleftarrow", parseExtensibleArrow, 0x21A9);
    r.add(u"xrightleftharpoons", parseExtensibleArrow, 0x21CC);
    r.add(u"xleftrightharpoons", parseExtensibleArrow, 0x21CB);
    r.add(u"xlongequal", parseExtensibleArrow, 0x3D);
    r.add(u"xrightharpoonup", parseExtensibleArrow, 0x21C0);
    r.add(u"xrightharpoondown", parseExtensibleArrow, 0x21C1);
    r.add(u"xleftharpoonup", parseExtensibleArrow, 0x21BC);
    r.add(u"xleftharpoondown", parseExtensibleArrow, 0x21BD);
    r.add(u"xtwoheadrightarrow", parseExtensibleArrow, 0x21A0);
    r.add(u"xtwoheadleftarrow", parseExtensibleArrow, 0x219E);
    r.add({u"xrightleftarrows", u"xtofrom"}, parseExtensibleArrow, 0x21C4);
    r.add(u"xrightequilibrium", parseExtensibleArrow, 0x21CC);
    r.add(u"xleftequilibrium", parseExtensibleArrow, 0x21CB);
}

} // namespace tex
