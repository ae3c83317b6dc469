// SPDX-License-Identifier: MIT
#pragma once

namespace tex {

/// The alphabets of \mathrm, \mathbf, \mathbb and friends.
enum class MathVariant : unsigned char {
    Default, ///< italic Latin and lowercase Greek, upright digits and capital Greek
    Upright,
    Bold,
    Italic,
    BoldItalic,
    BoldSymbol, ///< \boldsymbol: bold italic letters, bold digits
    SansSerif,
    Monospace,
    DoubleStruck,
    Script,
    Fraktur
};

/// The Mathematical Alphanumeric Symbols code point of a letter or digit in an alphabet.
char32_t mapMathVariant(char32_t ch, MathVariant variant);

} // namespace tex
