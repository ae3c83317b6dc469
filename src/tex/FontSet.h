// SPDX-License-Identifier: MIT
#pragma once

#include "FontFile.h"
#include "MathTable.h"

#include <array>
#include <memory>

namespace tex {

enum class FontId : quint8 {
    Math,
    Regular,
    Bold,
    Italic,
    BoldItalic,
    // Computer Modern Unicode: Latin Modern's design with Cyrillic and Greek.
    WideRegular,
    WideBold,
    WideItalic,
    WideBoldItalic,
    FallbackRegular,
    FallbackBold,
    FallbackItalic,
    FallbackBoldItalic,
    Count
};

/// Shape of text set with \text, \textbf, \textit.
enum class TextShape : quint8 { Regular, Bold, Italic, BoldItalic };

struct ResolvedGlyph {
    FontId font;
    quint32 glyph;
};

/// The fonts compiled into the library: the math font and the text fonts for \text.
class FontSet {
public:
    /// The loaded set, or nullptr when the math font could not be read.
    static const FontSet* instance();

    [[nodiscard]] const FontFile& font(FontId id) const;
    [[nodiscard]] const FontFile& math() const { return *_fonts[0]; }
    [[nodiscard]] const MathTable& mathTable() const { return *_table; }
    /// The size of a font relative to the math font's: the fallback text fonts are scaled
    /// to the same x-height so that Cyrillic words sit well beside Latin Modern.
    [[nodiscard]] double sizeFactor(FontId id) const { return _sizeFactor[static_cast<int>(id)]; }
    /// A glyph of the math font, falling back to the text fonts for characters it lacks.
    [[nodiscard]] ResolvedGlyph mathGlyph(char32_t codePoint) const;
    /// A glyph for text in the given shape, falling back to the Cyrillic-capable fonts.
    [[nodiscard]] ResolvedGlyph textGlyph(char32_t codePoint, TextShape shape) const;

private:
    FontSet();
    std::array<std::unique_ptr<FontFile>, static_cast<int>(FontId::Count)> _fonts;
    std::unique_ptr<MathTable> _table;
    std::array<double, static_cast<int>(FontId::Count)> _sizeFactor{};
};

} // namespace tex
