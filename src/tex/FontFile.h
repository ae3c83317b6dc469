// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QRawFont>

#include <vector>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace tex {

/// Per-glyph metrics in font design units; read once at load so layout never locks.
struct GlyphMetrics {
    float advance = 0;
    float height = 0;
    float depth = 0;
    float italic = 0;
    float topAccent = 0;
};

/// One font file: HarfBuzz objects for metrics and a QRawFont per pixel size for painting.
class FontFile {
public:
    explicit FontFile(QByteArray data);
    ~FontFile();
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    [[nodiscard]] bool isValid() const { return _font != nullptr && _unitsPerEm > 0; }
    [[nodiscard]] hb_font_t* hbFont() const { return _font; }
    [[nodiscard]] hb_face_t* hbFace() const { return _face; }
    [[nodiscard]] int unitsPerEm() const { return _unitsPerEm; }
    /// The glyph for a code point, or 0 when the font has none.
    [[nodiscard]] quint32 glyphFor(char32_t codePoint) const;
    [[nodiscard]] const GlyphMetrics& metrics(quint32 glyph) const;
    [[nodiscard]] QString glyphName(quint32 glyph) const;
    /// A raw font at this pixel size, created once per size (GUI thread only).
    [[nodiscard]] QRawFont rawFont(qreal pixelSize) const;

private:
    QByteArray _data;
    hb_blob_t* _blob = nullptr;
    hb_face_t* _face = nullptr;
    hb_font_t* _font = nullptr;
    int _unitsPerEm = 0;
    std::vector<GlyphMetrics> _metrics;
    mutable QMutex _rawMutex;
    mutable QRawFont _baseRaw;
    mutable QHash<qint64, QRawFont> _rawBySize;
};

} // namespace tex
