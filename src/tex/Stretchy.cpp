// SPDX-License-Identifier: MIT
#include "Stretchy.h"

#include "Limits.h"
#include "StackBuilder.h"

#include <algorithm>

namespace tex {

namespace {

// Finds or builds a glyph of a wanted length. stretchyGlyph tries the font's ready-made variants
// first and then has assemble join parts; delimiterFor turns a list's height and depth into a
// size, and sizedDelimiter centres the resulting glyph on the axis. Targets are in pixels while
// the font tables use font units, so a factor k converts between them.
constexpr double kDelimiterFactor = 0.901;
constexpr double kDelimiterShortfallEm = 0.5;
constexpr double kNullDelimiterSpaceEm = 0.12;

BoxPtr assemble(const LayoutEnv& env, const std::vector<GlyphPart>& parts, double target,
                bool horizontal) {
    const MathTable& table = env.fonts->mathTable();
    const double k = env.size() / env.fonts->math().unitsPerEm();
    const double targetUnits = target / k;
    const double minOverlap = table.minConnectorOverlap(horizontal);

    int fixed = 0;
    int extenders = 0;
    double fixedAdvance = 0;
    double extenderAdvance = 0;
    for (const GlyphPart& p : parts) {
        (p.extender ? extenders : fixed) += 1;
        (p.extender ? extenderAdvance : fixedAdvance) += p.fullAdvance;
    }
    int repeats = 0;
    if (extenders > 0) {
        // Looks for the fewest extender repeats that reach the target at minimum overlap. With two
        // fixed parts of 500, an extender of 300, overlap 100 and target 1400, two repeats give
        // 1300 and three give 1500, so three are used.
        while (repeats < kMaxAssemblyRepeats) {
            const int count = fixed + extenders * repeats;
            const double longest =
                fixedAdvance + extenderAdvance * repeats - std::max(0, count - 1) * minOverlap;
            if (longest >= targetUnits)
                break;
            ++repeats;
        }
    }
    std::vector<const GlyphPart*> sequence;
    for (const GlyphPart& p : parts)
        for (int r = 0, n = p.extender ? repeats : 1; r < n; ++r)
            sequence.push_back(&p);
    // Happens when there are no parts, or only extenders repeated zero times.
    if (sequence.empty())
        return Box::space(0);

    double total = 0;
    double maxOverlap = 1e9;
    for (size_t i = 0; i < sequence.size(); ++i) {
        total += sequence[i]->fullAdvance;
        if (i > 0)
            maxOverlap = std::min<double>(
                maxOverlap, std::min(sequence[i - 1]->endConnector, sequence[i]->startConnector));
    }
    const size_t joints = sequence.size() - 1;
    double overlap = 0;
    if (joints > 0) {
        // Spreads the excess evenly over the joints: in the example above, (1900 - 1400) / 4 = 125
        // per joint.
        overlap = (total - targetUnits) / static_cast<double>(joints);
        // The inner maximum keeps the upper bound from falling below the lower one, which
        // std::clamp requires.
        overlap = std::clamp(overlap, minOverlap, std::max(minOverlap, maxOverlap));
    }

    StackBuilder stack;
    double position = 0;
    for (const GlyphPart* p : sequence) {
        BoxPtr glyph = glyphIdBox(env, p->glyph);
        if (horizontal) {
            stack.place(std::move(glyph), position * k, 0);
        } else {
            const double depth = glyph->depth();
            // Parts run from the bottom up; adding the glyph's depth puts its lower edge, not its
            // baseline, at `position`.
            stack.place(std::move(glyph), 0, -(position * k + depth));
        }
        position += p->fullAdvance - overlap;
    }
    return stack.finish("assembly");
}

} // namespace

BoxPtr stretchyGlyph(const LayoutEnv& env, char32_t codePoint, double target, bool horizontal) {
    target = std::min(target, kMaxDimensionEm * env.size());
    const FontFile& font = env.fonts->math();
    const quint32 glyph = font.glyphFor(codePoint);
    // Glyph 0 means the font lacks the character, so there are no variants to look up.
    if (glyph == 0)
        return mathGlyphBox(env, codePoint, false);
    const MathTable& table = env.fonts->mathTable();
    const double k = env.size() / font.unitsPerEm();
    const std::vector<GlyphVariant> variants = table.variants(glyph, horizontal);
    // The first variant long enough wins, so the choice relies on the table listing them from
    // short to long.
    for (const GlyphVariant& v : variants)
        if (v.advance * k >= target)
            return glyphIdBox(env, v.glyph);
    const std::vector<GlyphPart> parts = table.assembly(glyph, horizontal);
    if (!parts.empty())
        return assemble(env, parts, target, horizontal);
    return glyphIdBox(env, variants.empty() ? glyph : variants.back().glyph);
}

BoxPtr centredOnAxis(const LayoutEnv& env, BoxPtr box, const char* tag) {
    const double shift = (box->height() - box->depth()) / 2 - env.axis();
    return shifted(std::move(box), shift, tag);
}

BoxPtr delimiterFor(const LayoutEnv& env, char32_t codePoint, double height, double depth) {
    const double axis = env.axis();
    // Twice the larger reach from the axis covers the list on both sides. Height 12, depth 6 and
    // axis 2 give max(10, 8) = 10; at size 10 the result is max(18.02, 15) = 18.02.
    const double delta = std::max(height - axis, depth + axis);
    const double size =
        std::max(2 * delta * kDelimiterFactor, 2 * delta - kDelimiterShortfallEm * env.size());
    return sizedDelimiter(env, codePoint, size);
}

BoxPtr sizedDelimiter(const LayoutEnv& env, char32_t codePoint, double size) {
    if (codePoint == 0)
        return Box::space(kNullDelimiterSpaceEm * env.size());
    return centredOnAxis(env, stretchyGlyph(env, codePoint, size, false), "delim");
}

} // namespace tex
