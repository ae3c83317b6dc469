// SPDX-License-Identifier: MIT
// Accents (Appendix G, rule 12, with top-accent attachment), wide accents, arrows over
// and under, \overline and \underline (rules 9 and 10).
#include "Families.h"
#include "tex/CommandRegistry.h"
#include "tex/ListNode.h"
#include "tex/Parser.h"
#include "tex/StackBuilder.h"
#include "tex/Stacks.h"
#include "tex/Stretchy.h"
#include "tex/SymbolNode.h"

#include <algorithm>

namespace tex {

namespace {

// Parses and lays out accents, stretched arrows and bars over or under a formula. registerAccents
// ties each command to parseAccent or parseBar with an integer that selects the variant; the
// parser reads one argument and wraps it in a node. Layout happens later in build(), where
// AccentNode stacks an arrow or aligns attachment points, and BarNode places a rule with padding.
// The kind's numeric value travels in the upper bits of that integer, so accent() and parseAccent
// must keep the same packing.
enum AccentKind { Plain, Wide, ArrowOver, ArrowUnder };

class AccentNode : public Node {
public:
    AccentNode(NodePtr body, char32_t accent, AccentKind kind)
        : _body(std::move(body))
        , _accent(accent)
        , _kind(kind) {}
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override;
    [[nodiscard]] NodeShape shape() const override {
        NodeShape s;
        s.kind = NodeShape::Kind::Accent;
        s.codePoint = _accent;
        // The shape only borrows the base; the node keeps ownership, so the pointer must not
        // outlive it.
        s.base = _body.get();
        return s;
    }

private:
    [[nodiscard]] const SymbolNode* _singleCharacter() const;

    NodePtr _body;
    char32_t _accent;
    AccentKind _kind;
};

// Looks through one level of list when it has exactly one child, so a symbol wrapped alone still
// counts as a single character. Anything else gives null, and build() then centres the accent on
// the body. The result is owned by _body.
const SymbolNode* AccentNode::_singleCharacter() const {
    const Node* n = _body.get();
    if (const auto* list = dynamic_cast<const ListNode*>(n); list && list->children().size() == 1)
        n = list->children().front().get();
    return dynamic_cast<const SymbolNode*>(n);
}

BoxPtr AccentNode::build(const LayoutEnv& env) const {
    const LayoutEnv bodyEnv = env.withStyle(env.style.cramped());
    if (_kind == ArrowOver || _kind == ArrowUnder) {
        BoxPtr body = _body->build(bodyEnv);
        // The arrow is stretched to the body's width, which must be read before the body is moved
        // into the stack below.
        BoxPtr arrow = stretchyGlyph(env, _accent, body->width(), true);
        const double gap = 0.08 * env.size();
        return _kind == ArrowOver
                   ? overStack(std::move(body), std::move(arrow), gap, "overarrow")
                   : underStack(std::move(body), std::move(arrow), gap, "underarrow");
    }
    const SymbolNode* character = _singleCharacter();
    BoxPtr body = _body->build(bodyEnv);
    const FontFile& font = env.fonts->math();
    const double k = env.size() / font.unitsPerEm();
    // Half the width is the fallback attachment point; it stands for bodies of several characters
    // and for symbols the math font lacks, which glyphFor reports as 0.
    double attach = body->width() / 2;
    if (character) {
        const quint32 g = font.glyphFor(character->codePoint());
        if (g != 0)
            attach = font.metrics(g).topAccent * k;
    }
    BoxPtr accent;
    if (_kind == Wide)
        accent = stretchyGlyph(env, _accent, body->width(), true);
    else
        accent = mathGlyphBox(env, _accent, false);
    double accentAttach = accent->width() / 2;
    // Top-accent data is read only for a single glyph from the math font, because glyphId() is
    // looked up in that font. Other boxes, such as an assembled wide accent, attach at their
    // middle.
    if (accent->kind() == Box::Kind::Glyph && accent->font() == FontId::Math)
        accentAttach = font.metrics(accent->glyphId()).topAccent * k;
    // Rule 12: lower the accent by min(h, accent base height) of the nucleus.
    const double lift =
        std::max(0.0, body->height() - env.constant(MathConstant::AccentBaseHeight));
    // Saved before the body is moved away, since the final width check needs it.
    const double bodyWidth = body->width();
    StackBuilder stack;
    stack.place(std::move(body), 0, 0);
    // Lines up the two attachment points: 6 on the body and 2 on the accent put the accent at x =
    // 4. The lift is negated because y grows downward.
    stack.place(std::move(accent), attach - accentAttach, -lift);
    // The accent never widens its nucleus.
    BoxPtr placed = stack.finish("accent");
    if (placed->width() <= bodyWidth)
        return placed;
    // An overhanging accent is wrapped in a list that reports the body's width, so following
    // material keeps its normal distance. Height and depth are copied first because placed is then
    // moved.
    std::vector<Box::Child> children;
    const double h = placed->height();
    const double d = placed->depth();
    children.push_back({std::move(placed), 0, 0});
    return Box::list("accent", std::move(children), bodyWidth, h, d);
}

// Undoes the packing of accent(): 0x01000302 splits into code point 0x0302 and kind 1, which is
// Wide.
NodePtr parseAccent(Parser& p, QStringView name, int data) {
    NodePtr body = p.parseArgument(name, 1);
    return std::make_unique<AccentNode>(std::move(body), static_cast<char32_t>(data & 0xFFFFFF),
                                        static_cast<AccentKind>(data >> 24));
}

// A code point needs at most 21 bits, so it never reaches the kind stored from bit 24 up.
constexpr int accent(char32_t cp, AccentKind kind) {
    return static_cast<int>(cp) | (kind << 24);
}

class BarNode : public Node {
public:
    BarNode(NodePtr body, bool over)
        : _body(std::move(body))
        , _over(over) {}
    [[nodiscard]] NodeShape shape() const override {
        NodeShape s;
        s.kind = NodeShape::Kind::Accent;
        // Reports the bar as the combining overline or low line, so a reader of shapes sees it as
        // an accent on its base.
        s.codePoint = char32_t(_over ? 0x0305 : 0x0332);
        s.base = _body.get();
        return s;
    }
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override {
        if (_over) {
            // Rule 9: a cramped body under a rule.
            BoxPtr body = _body->build(env.withStyle(env.style.cramped()));
            const double gap = env.constant(MathConstant::OverbarVerticalGap);
            const double theta = env.constant(MathConstant::OverbarRuleThickness);
            const double extra = env.constant(MathConstant::OverbarExtraAscender);
            const double w = body->width();
            // For a body 10 high with gap 2 and thickness 1, top is 13. The rule gets height 13
            // and depth -12, so it fills only the strip from 12 to 13 above the baseline.
            const double top = body->height() + gap + theta;
            StackBuilder stack;
            stack.place(Box::rule(w, top, -(body->height() + gap), env.colour), 0, 0);
            stack.place(std::move(body), 0, 0);
            // A box of no width reserves the extra space above the rule without drawing anything
            // or widening the result.
            stack.place(Box::space(0, top + extra), 0, 0);
            return stack.finish("overline");
        }
        // Rule 10.
        BoxPtr body = _body->build(env);
        // The body was built in the style it was given; only the overline case cramps it.
        const double gap = env.constant(MathConstant::UnderbarVerticalGap);
        const double theta = env.constant(MathConstant::UnderbarRuleThickness);
        const double extra = env.constant(MathConstant::UnderbarExtraDescender);
        const double w = body->width();
        // The mirror image below the baseline: depth 3, gap 2 and thickness 1 give a rule of
        // height -5 and depth 6.
        const double bottom = body->depth() + gap + theta;
        StackBuilder stack;
        stack.place(Box::rule(w, -(body->depth() + gap), bottom, env.colour), 0, 0);
        stack.place(std::move(body), 0, 0);
        stack.place(Box::space(0, 0, bottom + extra), 0, 0);
        return stack.finish("underline");
    }

private:
    NodePtr _body;
    bool _over;
};

NodePtr parseBar(Parser& p, QStringView name, int over) {
    return std::make_unique<BarNode>(p.parseArgument(name, 1), over != 0);
}

} // namespace

// A mark can be registered twice with different kinds: \hat and \widehat share U+0302, and only
// the Wide kind makes build() stretch it to the body. A new entry needs a kind that matches how
// its glyph should be placed.
void registerAccents(CommandRegistry& r) {
    r.add(u"hat", parseAccent, accent(0x0302, Plain));
    r.add(u"widehat", parseAccent, accent(0x0302, Wide));
    r.add(u"tilde", parseAccent, accent(0x0303, Plain));
    r.add(u"widetilde", parseAccent, accent(0x0303, Wide));
    r.add(u"bar", parseAccent, accent(0x0304, Plain));
    r.add(u"vec", parseAccent, accent(0x20D7, Plain));
    r.add(u"dot", parseAccent, accent(0x0307, Plain));
    r.add(u"ddot", parseAccent, accent(0x0308, Plain));
    r.add(u"dddot", parseAccent, accent(0x20DB, Plain));
    r.add(u"acute", parseAccent, accent(0x0301, Plain));
    r.add(u"grave", parseAccent, accent(0x0300, Plain));
    r.add(u"breve", parseAccent, accent(0x0306, Plain));
    r.add(u"check", parseAccent, accent(0x030C, Plain));
    r.add(u"widecheck", parseAccent, accent(0x030C, Wide));
    r.add(u"mathring", parseAccent, accent(0x030A, Plain));
    r.add(u"overrightarrow", parseAccent, accent(0x2192, ArrowOver));
    r.add(u"overleftarrow", parseAccent, accent(0x2190, ArrowOver));
    r.add(u"overleftrightarrow", parseAccent, accent(0x2194, ArrowOver));
    r.add(u"underrightarrow", parseAccent, accent(0x2192, ArrowUnder));
    r.add(u"underleftarrow", parseAccent, accent(0x2190, ArrowUnder));
    r.add(u"underleftrightarrow", parseAccent, accent(0x2194, ArrowUnder));
    r.add(u"Overrightarrow", parseAccent, accent(0x21D2, ArrowOver));
    r.add(u"overleftharpoon", parseAccent, accent(0x21BC, ArrowOver));
    r.add(u"overrightharpoon", parseAccent, accent(0x21C0, ArrowOver));
    r.add(u"overgroup", parseAccent, accent(0x23E0, ArrowOver));
    r.add(u"undergroup", parseAccent, accent(0x23E1, ArrowUnder));
    r.add(u"utilde", parseAccent, accent(0x0303, ArrowUnder));
    r.add(u"ddddot", parseAccent, accent(0x20DC, Plain));
    // For parseBar the integer is a plain flag, not a packed accent: 1 draws the bar above and 0
    // below.
    r.add(u"overlinesegment", parseBar, 1);
    r.add(u"underlinesegment", parseBar, 0);
    r.add(u"overline", parseBar, 1);
    r.add(u"underline", parseBar, 0);
}

} // namespace tex
