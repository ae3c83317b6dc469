// SPDX-License-Identifier: MIT
#include "FontFile.h"

#include <QMutexLocker>

#include <hb-ot.h>
#include <hb.h>

namespace tex {

// Wraps one font file for both layout and painting. HarfBuzz reads the bytes once to fill a table
// of glyph metrics, and Qt builds raw fonts from the same bytes on demand. Empty data leaves the
// HarfBuzz side unset, and glyph lookups then give 0.
FontFile::FontFile(QByteArray data)
    : _data(std::move(data)) {
    if (_data.isEmpty())
        return;
    // The blob refers to the bytes without copying them, so _data must stay unchanged until the
    // blob is destroyed.
    _blob = hb_blob_create(_data.constData(), static_cast<unsigned>(_data.size()),
                           HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    _face = hb_face_create(_blob, 0);
    _unitsPerEm = static_cast<int>(hb_face_get_upem(_face));
    // No scale is set, so the metrics below come out in font units and not in pixels.
    _font = hb_font_create(_face);
    hb_font_make_immutable(_font);
    const unsigned count = hb_face_get_glyph_count(_face);
    // At least one entry, because metrics() falls back to entry 0 for an unknown glyph.
    _metrics.resize(std::max(count, 1u));
    for (unsigned g = 0; g < count; ++g) {
        GlyphMetrics& m = _metrics[g];
        m.advance = static_cast<float>(hb_font_get_glyph_h_advance(_font, g));
        hb_glyph_extents_t ext{};
        if (hb_font_get_glyph_extents(_font, g, &ext)) {
            m.height = static_cast<float>(ext.y_bearing);
            // HarfBuzz extents run downwards with a negative height: bearing 700 and height -900
            // give a depth of 200.
            m.depth = static_cast<float>(-(ext.y_bearing + ext.height));
        }
        m.italic = static_cast<float>(hb_ot_math_get_glyph_italics_correction(_font, g));
        m.topAccent = static_cast<float>(hb_ot_math_get_glyph_top_accent_attachment(_font, g));
    }
}

FontFile::~FontFile() {
    hb_font_destroy(_font);
    hb_face_destroy(_face);
    hb_blob_destroy(_blob);
}

// Glyph 0 is the font's missing-glyph entry, so 0 means not found.
quint32 FontFile::glyphFor(char32_t codePoint) const {
    hb_codepoint_t glyph = 0;
    if (_font == nullptr || !hb_font_get_nominal_glyph(_font, codePoint, &glyph))
        return 0;
    return glyph;
}

const GlyphMetrics& FontFile::metrics(quint32 glyph) const {
    return glyph < _metrics.size() ? _metrics[glyph] : _metrics[0];
}

QString FontFile::glyphName(quint32 glyph) const {
    char name[64] = {};
    if (_font != nullptr && hb_font_get_glyph_name(_font, glyph, name, sizeof name))
        return QString::fromLatin1(name);
    return QStringLiteral("gid%1").arg(glyph);
}

QRawFont FontFile::rawFont(qreal pixelSize) const {
    const qint64 key = qRound64(pixelSize * 64);
    // Guards both the cache and the base font, which this const method changes.
    QMutexLocker lock(&_rawMutex);
    auto it = _rawBySize.constFind(key);
    if (it != _rawBySize.constEnd())
        return *it;
    // The data is parsed once; other sizes start as copies of this font. Sizes that round to the
    // same 1/64 px share the first one cached.
    if (!_baseRaw.isValid())
        _baseRaw = QRawFont(_data, pixelSize);
    QRawFont font = _baseRaw;
    font.setPixelSize(pixelSize);
    _rawBySize.insert(key, font);
    return font;
}

} // namespace tex
