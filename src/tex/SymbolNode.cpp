// SPDX-License-Identifier: MIT
#include "SymbolNode.h"

namespace tex {

// Turns the code point into a glyph box; buildNucleus also hands the box's italic value to its
// caller.
BoxPtr SymbolNode::build(const LayoutEnv& env) const {
    return mathGlyphBox(env, _codePoint, true);
}

BoxPtr SymbolNode::buildNucleus(const LayoutEnv& env, double& italic) const {
    BoxPtr box = mathGlyphBox(env, _codePoint, false);
    italic = box->italic();
    return box;
}

} // namespace tex
