// SPDX-License-Identifier: MIT
#include "Node.h"

namespace tex {

BoxPtr Node::buildNucleus(const LayoutEnv& env, double& italic) const {
    // By default nothing is split off: the box is the ordinary one and the correction is zero.
    italic = 0;
    return build(env);
}

BoxPtr Node::buildWithLimits(const LayoutEnv& env, const Node*, const Node*) const {
    // Both scripts are dropped here, so a node whose takesLimits() can return true has to override
    // this too.
    return build(env);
}

BoxPtr mathGlyphBox(const LayoutEnv& env, char32_t codePoint, bool withItalic) {
    const ResolvedGlyph g = env.fonts->mathGlyph(codePoint);
    const FontFile& font = env.fonts->font(g.font);
    const GlyphMetrics& m = font.metrics(g.glyph);
    const double size = env.size() * env.fonts->sizeFactor(g.font);
    // Converts design units to the layout size: at size 20 with 1000 units per em, k is 0.02 and
    // an advance of 500 becomes 10.
    const double k = size / font.unitsPerEm();
    const double italic = m.italic * k;
    return Box::glyph(g, size, m.advance * k + (withItalic ? italic : 0), m.height * k, m.depth * k,
                      italic, env.colour);
}

BoxPtr glyphIdBox(const LayoutEnv& env, quint32 glyph) {
    const FontFile& font = env.fonts->math();
    const GlyphMetrics& m = font.metrics(glyph);
    const double k = env.size() / font.unitsPerEm();
    return Box::glyph({FontId::Math, glyph}, env.size(), m.advance * k, m.height * k, m.depth * k,
                      m.italic * k, env.colour);
}

BoxPtr buildOrEmpty(const Node* node, const LayoutEnv& env) {
    // Null becomes a zero-width space, so callers need no check of their own.
    return node ? node->build(env) : Box::space(0);
}

} // namespace tex
