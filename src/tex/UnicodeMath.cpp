// SPDX-License-Identifier: MIT
#include "UnicodeMath.h"

namespace tex {

namespace {

// Maps a Latin letter, digit or Greek letter to its styled form among Unicode's mathematical
// alphabets. mapMathVariant sorts the character by range and hands it to the Latin, digit or Greek
// helper; anything else comes back unchanged. Letters of one alphabet lie in sequence, so a base
// plus an offset finds them, and explicit cases cover letters whose slot is reserved because
// Unicode encodes them elsewhere.
char32_t latin(char32_t ch, char32_t upperBase, char32_t lowerBase) {
    return ch <= U'Z' ? upperBase + (ch - U'A') : lowerBase + (ch - U'a');
}

char32_t latinLetter(char32_t ch, MathVariant v) {
    switch (v) {
    case MathVariant::Default:
    case MathVariant::Italic:
        // The italic run has one hole: h would land on the reserved U+1D455, so the Planck
        // constant sign U+210E takes its place.
        return ch == U'h' ? U'\u210E' : latin(ch, 0x1D434, 0x1D44E);
    case MathVariant::Upright:
        return ch;
    case MathVariant::Bold:
        return latin(ch, 0x1D400, 0x1D41A);
    case MathVariant::BoldItalic:
    case MathVariant::BoldSymbol:
        return latin(ch, 0x1D468, 0x1D482);
    case MathVariant::SansSerif:
        return latin(ch, 0x1D5A0, 0x1D5BA);
    case MathVariant::Monospace:
        return latin(ch, 0x1D670, 0x1D68A);
    case MathVariant::DoubleStruck:
        switch (ch) {
        case U'C':
            return 0x2102;
        case U'H':
            return 0x210D;
        case U'N':
            return 0x2115;
        case U'P':
            return 0x2119;
        case U'Q':
            return 0x211A;
        case U'R':
            return 0x211D;
        case U'Z':
            return 0x2124;
        default:
            // Letters not listed above follow the run: A gives U+1D538 and b gives U+1D553.
            return latin(ch, 0x1D538, 0x1D552);
        }
    case MathVariant::Script:
        switch (ch) {
        case U'B':
            return 0x212C;
        case U'E':
            return 0x2130;
        case U'F':
            return 0x2131;
        case U'H':
            return 0x210B;
        case U'I':
            return 0x2110;
        case U'L':
            return 0x2112;
        case U'M':
            return 0x2133;
        case U'R':
            return 0x211B;
        case U'e':
            return 0x212F;
        case U'g':
            return 0x210A;
        case U'o':
            return 0x2134;
        default:
            return latin(ch, 0x1D49C, 0x1D4B6);
        }
    case MathVariant::Fraktur:
        switch (ch) {
        case U'C':
            return 0x212D;
        case U'H':
            return 0x210C;
        case U'I':
            return 0x2111;
        case U'R':
            return 0x211C;
        case U'Z':
            return 0x2128;
        default:
            return latin(ch, 0x1D504, 0x1D51E);
        }
    }
    return ch;
}

// Variants without a case here keep the ASCII digit, so italic or script digits stay upright. Bold
// 7 gives 0x1D7CE + 7 = U+1D7D5.
char32_t digit(char32_t ch, MathVariant v) {
    switch (v) {
    case MathVariant::Bold:
    case MathVariant::BoldSymbol:
        return 0x1D7CE + (ch - U'0');
    case MathVariant::DoubleStruck:
        return 0x1D7D8 + (ch - U'0');
    case MathVariant::SansSerif:
        return 0x1D7E2 + (ch - U'0');
    case MathVariant::Monospace:
        return 0x1D7F6 + (ch - U'0');
    default:
        return ch;
    }
}

// Position of a Greek symbol variant (ϵ ϑ ϰ ϕ ϱ ϖ) after the 25 capitals and 25 small letters.
int greekSymbolIndex(char32_t ch) {
    switch (ch) {
    case 0x03F5:
        return 0;
    case 0x03D1:
        return 1;
    case 0x03F0:
        return 2;
    case 0x03D5:
        return 3;
    case 0x03F1:
        return 4;
    case 0x03D6:
        return 5;
    default:
        return -1;
    }
}

char32_t greek(char32_t ch, MathVariant v) {
    // Each math Greek alphabet: 25 capitals, nabla, 25 small letters, partial, 6 symbols.
    char32_t base = 0;
    bool italicSmall = false;
    switch (v) {
    case MathVariant::Default:
        italicSmall = true;
        break;
    case MathVariant::Bold:
        base = 0x1D6A8;
        break;
    case MathVariant::Italic:
        base = 0x1D6E2;
        break;
    case MathVariant::BoldItalic:
    case MathVariant::BoldSymbol:
        base = 0x1D71C;
        break;
    default:
        // Variants without a case, such as Upright and Script, leave Greek letters as they are.
        return ch;
    }
    const bool capital = ch >= 0x0391 && ch <= 0x03A9;
    if (italicSmall) {
        if (capital)
            return ch;
        // Default shares the italic alphabet, but only for small letters and symbol variants;
        // capitals have already returned upright.
        base = 0x1D6E2;
    }
    if (capital)
        return base + (ch - 0x0391);
    // The 26 skips the capitals and nabla: bold alpha is 0x1D6A8 + 26 = U+1D6C2. The range
    // includes final sigma, which is why it holds 25 letters.
    if (ch >= 0x03B1 && ch <= 0x03C9)
        return base + 26 + (ch - 0x03B1);
    // The 52 also skips the small letters and partial, so bold ϑ, with index 1, is 0x1D6A8 + 53 =
    // U+1D6DD.
    if (const int k = greekSymbolIndex(ch); k >= 0)
        return base + 52 + static_cast<char32_t>(k);
    return ch;
}

} // namespace

char32_t mapMathVariant(char32_t ch, MathVariant v) {
    if ((ch >= U'A' && ch <= U'Z') || (ch >= U'a' && ch <= U'z'))
        return latinLetter(ch, v);
    if (ch >= U'0' && ch <= U'9')
        return digit(ch, v);
    // The symbol variants lie outside both Greek ranges, so they need the separate lookup to reach
    // greek().
    if ((ch >= 0x0391 && ch <= 0x03A9) || (ch >= 0x03B1 && ch <= 0x03C9) ||
        greekSymbolIndex(ch) >= 0)
        return greek(ch, v);
    return ch;
}

} // namespace tex
