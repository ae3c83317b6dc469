// SPDX-License-Identifier: MIT
// Math alphabets: \mathrm, \mathbf, \mathbb … and the old switches \rm, \bf, \cal.
#include "Families.h"
#include "tex/CommandRegistry.h"
#include "tex/ListNode.h"
#include "tex/Parser.h"

namespace tex {

namespace {

// Applies math alphabets by changing the variant held in the parser while the affected source is
// parsed, then putting the old value back. parseAlphabet covers one argument and returns its node,
// while parseAlphabetSwitch covers the rest of the current expression and wraps it in a list.
// Because each saves what it found, alphabets nest: in \mathbf{a\mathrm{b}c} the c is bold again.
NodePtr parseAlphabet(Parser& p, QStringView name, int variant) {
    const MathVariant saved = p.variant();
    p.setVariant(static_cast<MathVariant>(variant));
    NodePtr body = p.parseArgument(name, 1);
    p.setVariant(saved);
    return body;
}

// The rest of the expression has to be parsed here, before the variant is restored. In {\bf x} y
// the switch reaches x, and y keeps the earlier variant.
NodePtr parseAlphabetSwitch(Parser& p, QStringView, int variant) {
    const MathVariant saved = p.variant();
    p.setVariant(static_cast<MathVariant>(variant));
    NodeList rest = p.parseExpression();
    p.setVariant(saved);
    return std::make_unique<ListNode>(std::move(rest));
}

// The registry hands its parsers a plain int, and a scoped enum does not convert by itself; both
// parsers cast it back.
constexpr int v(MathVariant variant) {
    return static_cast<int>(variant);
}

} // namespace

void registerFonts(CommandRegistry& r) {
    r.add(u"mathrm", parseAlphabet, v(MathVariant::Upright));
    r.add(u"mathup", parseAlphabet, v(MathVariant::Upright));
    r.add(u"mathnormal", parseAlphabet, v(MathVariant::Default));
    r.add(u"mathbf", parseAlphabet, v(MathVariant::Bold));
    r.add(u"mathit", parseAlphabet, v(MathVariant::Italic));
    r.add(u"mathsf", parseAlphabet, v(MathVariant::SansSerif));
    r.add(u"mathtt", parseAlphabet, v(MathVariant::Monospace));
    r.add(u"mathbb", parseAlphabet, v(MathVariant::DoubleStruck));
    r.add(u"mathcal", parseAlphabet, v(MathVariant::Script));
    r.add(u"mathscr", parseAlphabet, v(MathVariant::Script));
    r.add(u"mathfrak", parseAlphabet, v(MathVariant::Fraktur));
    r.add(u"boldsymbol", parseAlphabet, v(MathVariant::BoldSymbol));
    r.add(u"bm", parseAlphabet, v(MathVariant::BoldSymbol));
    r.add(u"pmb", parseAlphabet, v(MathVariant::BoldSymbol));
    r.add(u"Bbb", parseAlphabet, v(MathVariant::DoubleStruck));
    // The old switches take no argument, so they need the second parser even where the variant is
    // the same as above.
    r.add(u"rm", parseAlphabetSwitch, v(MathVariant::Upright));
    r.add(u"bf", parseAlphabetSwitch, v(MathVariant::Bold));
    r.add(u"it", parseAlphabetSwitch, v(MathVariant::Italic));
    r.add(u"sf", parseAlphabetSwitch, v(MathVariant::SansSerif));
    r.add(u"tt", parseAlphabetSwitch, v(MathVariant::Monospace));
    r.add(u"cal", parseAlphabetSwitch, v(MathVariant::Script));
}

} // namespace tex
