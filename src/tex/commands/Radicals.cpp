// SPDX-License-Identifier: MIT
// Radicals: Appendix G, rule 11, with the OpenType MATH radical constants.
#include "Families.h"
#include "tex/CommandRegistry.h"
#include "tex/HBuilder.h"
#include "tex/ListNode.h"
#include "tex/Parser.h"
#include "tex/StackBuilder.h"
#include "tex/Stretchy.h"

#include <algorithm>

namespace tex {

namespace {

// Turns \sqrt with its optional degree into a node and lays that node out as a box. parseSqrt
// collects the two parts and the node owns them; without a degree the index stays null and no room
// is made for it. The radicand is measured first, because the size of the sign, the gap and the
// height of the degree all follow from it.
class RadicalNode : public Node {
public:
    RadicalNode(NodePtr body, NodePtr index)
        : _body(std::move(body))
        , _index(std::move(index)) {}
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override;
    [[nodiscard]] NodeShape shape() const override {
        NodeShape s;
        s.kind = NodeShape::Kind::Radical;
        s.base = _body.get();
        s.upper = _index.get();
        return s;
    }

private:
    NodePtr _body;
    NodePtr _index;
};

BoxPtr RadicalNode::build(const LayoutEnv& env) const {
    BoxPtr body = _body->build(env.withStyle(env.style.cramped()));
    const double theta = env.constant(MathConstant::RadicalRuleThickness);
    double gap = env.constant(env.style.isDisplay() ? MathConstant::RadicalDisplayStyleVerticalGap
                                                    : MathConstant::RadicalVerticalGap);
    const double target = body->height() + body->depth() + gap + theta;
    BoxPtr sign = stretchyGlyph(env, 0x221A, target, false);
    const double signTotal = sign->height() + sign->depth();
    // Half of a too tall sign's surplus goes into the gap. With a target of 10 and a sign of 12
    // the gap grows by 1, and the sign reaches 1 below the radicand.
    if (signTotal > target)
        gap += (signTotal - target) / 2;
    const double top = body->height() + gap + theta;
    const double signShift = sign->height() - top; // the sign's top meets the rule's top
    // Height of the sign's lower end above the baseline, negative when it hangs below it.
    const double signBottomUp = -(signShift + sign->depth());

    HBuilder row;
    if (_index) {
        BoxPtr index = _index->build(env.withStyle(MathStyle(MathStyle::ScriptScript)));
        const double raise =
            env.fonts->mathTable().constant(MathConstant::RadicalDegreeBottomRaisePercent) / 100.0 *
            signTotal;
        const double before = env.constant(MathConstant::RadicalKernBeforeDegree);
        const double after = env.constant(MathConstant::RadicalKernAfterDegree);
        // Keeps a narrow degree from pulling the sign left of the row's start. With before 3,
        // width 4 and after -10 the sum is clamped from -3 to 0, so lead is 6.
        const double lead = std::max(0.0, before + index->width() + after) - index->width() - after;
        row.kern(lead);
        row.add(std::move(index), -(signBottomUp + raise));
        row.kern(after);
    }
    // Widths are read before the boxes are moved away.
    const double signWidth = sign->width();
    const double bodyWidth = body->width();
    StackBuilder radical;
    radical.place(std::move(sign), 0, signShift);
    radical.place(Box::rule(bodyWidth, top, -(body->height() + gap), env.colour), signWidth, 0);
    radical.place(std::move(body), signWidth, 0);
    // Draws nothing, but reserves the extra height above the rule.
    radical.place(Box::space(0, top + env.constant(MathConstant::RadicalExtraAscender)), 0, 0);
    row.add(radical.finish("radical"));
    return row.finish("sqrt");
}

NodePtr parseSqrt(Parser& p, QStringView name, int) {
    NodePtr index;
    if (auto opt = p.parseOptionalArgument())
        index = std::make_unique<ListNode>(std::move(*opt));
    NodePtr body = p.parseArgument(name, 1);
    return std::make_unique<RadicalNode>(std::move(body), std::move(index));
}

} // namespace

void registerRadicals(CommandRegistry& r) {
    r.add(u"sqrt", parseSqrt);
}

} // namespace tex
