// SPDX-License-Identifier: MIT
#include "MathTable.h"

#include "FontFile.h"

#include <hb-ot.h>

namespace tex {

namespace {
// Capacities of the stack buffers below; a glyph listing more entries than this yields only the
// first ones.
constexpr unsigned kMaxVariants = 32;
constexpr unsigned kMaxParts = 16;
} // namespace

MathTable::MathTable(const FontFile& font)
    : _font(font) {
    // The index is cast straight to HarfBuzz's enum, so MathConstant must match its order and
    // values: an enumerator inserted or removed would shift every constant after it.
    for (int i = 0; i < static_cast<int>(MathConstant::Count); ++i)
        _constants[i] =
            hb_ot_math_get_constant(font.hbFont(), static_cast<hb_ot_math_constant_t>(i));
    _minOverlapH = hb_ot_math_get_min_connector_overlap(font.hbFont(), HB_DIRECTION_LTR);
    // Vertical stretching is queried bottom to top here and in the two lookups below, which gives
    // the part order the header promises.
    _minOverlapV = hb_ot_math_get_min_connector_overlap(font.hbFont(), HB_DIRECTION_BTT);
}

int MathTable::minConnectorOverlap(bool horizontal) const {
    return horizontal ? _minOverlapH : _minOverlapV;
}

std::vector<GlyphVariant> MathTable::variants(quint32 glyph, bool horizontal) const {
    hb_ot_math_glyph_variant_t buffer[kMaxVariants];
    unsigned count = kMaxVariants;
    // count goes in as the buffer's capacity and comes back as the number of entries written, so a
    // glyph without variants gives an empty vector.
    hb_ot_math_get_glyph_variants(
        _font.hbFont(), glyph, horizontal ? HB_DIRECTION_LTR : HB_DIRECTION_BTT, 0, &count, buffer);
    std::vector<GlyphVariant> result;
    result.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        result.push_back({buffer[i].glyph, buffer[i].advance});
    return result;
}

std::vector<GlyphPart> MathTable::assembly(quint32 glyph, bool horizontal) const {
    hb_ot_math_glyph_part_t buffer[kMaxParts];
    unsigned count = kMaxParts;
    // The trailing null declines the assembly's italic correction.
    hb_ot_math_get_glyph_assembly(_font.hbFont(), glyph,
                                  horizontal ? HB_DIRECTION_LTR : HB_DIRECTION_BTT, 0, &count,
                                  buffer, nullptr);
    std::vector<GlyphPart> result;
    result.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        result.push_back({buffer[i].glyph, buffer[i].start_connector_length,
                          buffer[i].end_connector_length, buffer[i].full_advance,
                          (buffer[i].flags & HB_OT_MATH_GLYPH_PART_FLAG_EXTENDER) != 0});
    return result;
}

} // namespace tex
