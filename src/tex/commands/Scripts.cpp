// SPDX-License-Identifier: MIT
// Superscripts and subscripts: Appendix G, rule 18, with the OpenType MATH constants.
#include "Families.h"
#include "tex/HBuilder.h"
#include "tex/Node.h"
#include "tex/ScriptsNode.h"
#include "tex/StackBuilder.h"

#include <algorithm>

namespace tex {

namespace {

void addPrimes(HBuilder& row, const LayoutEnv& env, int primes) {
    static constexpr char32_t kPrimes[] = {0x2032, 0x2033, 0x2034, 0x2057};
    for (int left = primes; left > 0; left -= 4)
        row.add(mathGlyphBox(env, kPrimes[std::min(left, 4) - 1], false));
}

BoxPtr buildPrimes(const LayoutEnv& env, int primes) {
    HBuilder row;
    addPrimes(row, env, primes);
    return row.finish("primes");
}

// The math font's prime glyphs sit high at full size, so primes follow the nucleus instead
// of becoming a superscript; the nucleus keeps its class and its character-ness for scripts.
class PrimedNode : public Node {
public:
    PrimedNode(NodePtr base, int primes)
        : _base(std::move(base))
        , _primes(primes) {}
    [[nodiscard]] AtomType atomType() const override {
        return _base ? _base->atomType() : AtomType::Ord;
    }
    [[nodiscard]] bool isCharacter() const override { return !_base || _base->isCharacter(); }
    [[nodiscard]] NodeShape shape() const override {
        NodeShape s;
        s.kind = NodeShape::Kind::Scripts;
        s.base = _base.get();
        s.primes = _primes;
        return s;
    }
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override {
        double italic = 0;
        return buildNucleus(env, italic);
    }
    [[nodiscard]] BoxPtr buildNucleus(const LayoutEnv& env, double& italic) const override {
        HBuilder row;
        if (_base) {
            double baseItalic = 0;
            row.add(_base->buildNucleus(env, baseItalic));
            row.kern(baseItalic);
        }
        addPrimes(row, env, _primes);
        italic = 0;
        return row.finish("primed");
    }

private:
    NodePtr _base;
    int _primes;
};

} // namespace

NodePtr makePrimed(NodePtr base, int primes) {
    return std::make_unique<PrimedNode>(std::move(base), primes);
}

AtomType ScriptsNode::atomType() const {
    return _nucleus ? _nucleus->atomType() : AtomType::Ord;
}

BoxPtr ScriptsNode::build(const LayoutEnv& env) const {
    if (_nucleus && _nucleus->takesLimits(env))
        return _nucleus->buildWithLimits(env, _sup.get(), _sub.get());

    double italic = 0;
    BoxPtr base = _nucleus ? _nucleus->buildNucleus(env, italic) : Box::space(0);
    const bool character = _nucleus && _nucleus->isCharacter();
    const bool op = _nucleus && _nucleus->atomType() == AtomType::Op;
    const LayoutEnv supEnv = env.withStyle(env.style.sup());
    const LayoutEnv subEnv = env.withStyle(env.style.sub());
    BoxPtr sup = _sup ? _sup->build(supEnv) : nullptr;
    BoxPtr sub = _sub ? _sub->build(subEnv) : nullptr;

    // Rule 18a: scripts of a compound nucleus hang from its top and bottom, by the drops
    // of the script sizes as TeX takes them from the script fonts.
    double u = 0;
    double v = 0;
    if (!character) {
        u = base->height() - supEnv.constant(MathConstant::SuperscriptBaselineDropMax);
        v = base->depth() + subEnv.constant(MathConstant::SubscriptBaselineDropMin);
    }
    if (sup) {
        // Rule 18c.
        const double shiftUp = env.style.isCramped()
                                   ? env.constant(MathConstant::SuperscriptShiftUpCramped)
                                   : env.constant(MathConstant::SuperscriptShiftUp);
        u = std::max({u, shiftUp, sup->depth() + env.constant(MathConstant::SuperscriptBottomMin)});
    }
    if (sub && !sup) {
        // Rule 18b.
        v = std::max({v, env.constant(MathConstant::SubscriptShiftDown),
                      sub->height() - env.constant(MathConstant::SubscriptTopMax)});
    }
    if (sub && sup) {
        // Rules 18d and 18e: keep a minimum gap between the two scripts.
        v = std::max(v, env.constant(MathConstant::SubscriptShiftDown));
        const double gapMin = env.constant(MathConstant::SubSuperscriptGapMin);
        const double gap = (u - sup->depth()) - (sub->height() - v);
        if (gap < gapMin) {
            v += gapMin - gap;
            const double psi =
                env.constant(MathConstant::SuperscriptBottomMaxWithSubscript) - (u - sup->depth());
            if (psi > 0) {
                u += psi;
                v -= psi;
            }
        }
    }

    const double baseWidth = base->width();
    const double space = env.constant(MathConstant::SpaceAfterScript);
    double width = baseWidth;
    StackBuilder stack;
    stack.place(std::move(base), 0, 0);
    double supX = baseWidth + (op ? 0 : italic);
    if (_primes > 0) {
        // The primes keep their full size and place; a superscript follows them.
        BoxPtr primes = buildPrimes(env, _primes);
        const double primesWidth = primes->width();
        stack.place(std::move(primes), supX, 0);
        supX += primesWidth;
        width = std::max(width, supX);
    }
    if (sup) {
        // A large operator's italic correction only pulls its subscript in; on other
        // characters it pushes the superscript out.
        width = std::max(width, supX + sup->width());
        stack.place(std::move(sup), supX, -u);
    }
    if (sub) {
        const double x = baseWidth - (op ? italic : 0);
        width = std::max(width, x + sub->width());
        stack.place(std::move(sub), x, v);
    }
    stack.setMinWidth(width + space);
    return stack.finish("scripts");
}

} // namespace tex
