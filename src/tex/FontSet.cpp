// SPDX-License-Identifier: MIT
#include "FontSet.h"

#include <QFile>

#include <hb-ot.h>

namespace tex {

namespace {

// Loads the fonts from Qt resources when instance() is first called, then maps characters to
// glyphs. The constructor fills one slot per FontId, builds the math table from slot 0 and last
// derives the size factors from the loaded metrics. Lookups try the fonts in a fixed order, and a
// text font that failed to load is replaced by the math font.
QByteArray readResource(const char* name) {
    QFile file(QStringLiteral(":/kavex/tex/fonts/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Indexed by FontId, so the order must match the enum: 0 is the math font, 5 to 8 the wide fonts,
// 9 to 12 the fallback fonts.
constexpr const char* kFileNames[] = {
    "latinmodern-math.otf",    "text-regular.otf",     "text-bold.otf",     "text-italic.otf",
    "text-bolditalic.otf",     "wide-regular.ttf",     "wide-bold.ttf",     "wide-italic.ttf",
    "wide-bolditalic.ttf",     "fallback-regular.ttf", "fallback-bold.ttf", "fallback-italic.ttf",
    "fallback-bolditalic.ttf",
};

} // namespace

const FontSet* FontSet::instance() {
    static const FontSet* const set = [] {
        auto* loaded = new FontSet;
        if (!loaded->math().isValid() || !hb_ot_math_has_data(loaded->math().hbFace()))
            return static_cast<FontSet*>(nullptr);
        return loaded;
    }();
    // A null result is kept as well, so a failed load is not tried again.
    return set;
}

FontSet::FontSet() {
    for (int i = 0; i < static_cast<int>(FontId::Count); ++i)
        _fonts[i] = std::make_unique<FontFile>(readResource(kFileNames[i]));
    _table = std::make_unique<MathTable>(math());
    const auto xHeight = [](const FontFile& f) {
        return f.isValid() ? double(f.metrics(f.glyphFor(U'x')).height) / f.unitsPerEm() : 0.0;
    };
    const double reference = xHeight(*_fonts[static_cast<int>(FontId::Regular)]);
    for (int i = 0; i < static_cast<int>(FontId::Count); ++i) {
        const double own = xHeight(*_fonts[i]);
        const bool fallback = i >= static_cast<int>(FontId::WideRegular);
        // With x-heights of 0.43 em for the reference and 0.5 em for this font, the factor is
        // 0.86. A font without a usable x-height keeps 1.0.
        _sizeFactor[i] = fallback && own > 0 && reference > 0 ? reference / own : 1.0;
    }
}

const FontFile& FontSet::font(FontId id) const {
    const FontFile& f = *_fonts[static_cast<int>(id)];
    return f.isValid() ? f : math();
}

ResolvedGlyph FontSet::mathGlyph(char32_t codePoint) const {
    if (const quint32 g = math().glyphFor(codePoint))
        return {FontId::Math, g};
    return textGlyph(codePoint, TextShape::Regular);
}

ResolvedGlyph FontSet::textGlyph(char32_t codePoint, TextShape shape) const {
    // Each group of four follows TextShape's order: Italic is 2, giving ids 3, 7 and 11.
    const int offset = static_cast<int>(shape);
    const auto primary = static_cast<FontId>(static_cast<int>(FontId::Regular) + offset);
    const auto wide = static_cast<FontId>(static_cast<int>(FontId::WideRegular) + offset);
    const auto fallback = static_cast<FontId>(static_cast<int>(FontId::FallbackRegular) + offset);
    if (const quint32 g = font(primary).glyphFor(codePoint))
        return {primary, g};
    // font() would put the math font in place of a missing wide font, and its glyph would then win
    // over the fallback font's.
    if (_fonts[static_cast<int>(wide)]->isValid()) {
        if (const quint32 g = font(wide).glyphFor(codePoint))
            return {wide, g};
    }
    if (const quint32 g = font(fallback).glyphFor(codePoint))
        return {fallback, g};
    if (const quint32 g = math().glyphFor(codePoint))
        return {FontId::Math, g};
    return {primary, 0};
}

} // namespace tex
