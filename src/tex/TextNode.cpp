// SPDX-License-Identifier: MIT
#include "TextNode.h"

#include "HBuilder.h"

namespace tex {

// Sets a run of UTF-16 text as a row of glyph boxes, joining surrogate pairs and scaling each
// glyph's metrics from font units to the layout size.
BoxPtr TextNode::build(const LayoutEnv& env) const {
    HBuilder row;
    const double size = env.size();
    for (qsizetype i = 0; i < _text.size(); ++i) {
        char32_t cp = _text[i].unicode();
        if (_text[i].isHighSurrogate() && i + 1 < _text.size()) {
            cp = QChar::surrogateToUcs4(_text[i], _text[i + 1]);
            ++i;
        }
        if (cp == 0xA0)
            cp = U' ';
        const ResolvedGlyph g = env.fonts->textGlyph(cp, _shape);
        const FontFile& font = env.fonts->font(g.font);
        const GlyphMetrics& m = font.metrics(g.glyph);
        const double glyphSize = size * env.fonts->sizeFactor(g.font);
        // With 1000 units per em and a glyphSize of 20, k is 0.02 and an advance of 500 becomes
        // 10.
        const double k = glyphSize / font.unitsPerEm();
        row.add(Box::glyph(g, glyphSize, m.advance * k, m.height * k, m.depth * k, 0, env.colour));
    }
    return row.finish("text");
}

} // namespace tex
