// SPDX-License-Identifier: MIT
#pragma once

#include "Node.h"

#include <QStringView>

namespace tex {

struct Symbol {
    char32_t codePoint;
    AtomType type;
};

/// The symbols of LaTeX and amssymb named by commands (\alpha, \leq, \langle …).
const Symbol* findSymbol(QStringView name);
/// The class and code point of a character typed in math mode (+ is Bin, = is Rel …).
Symbol mathCharacter(char32_t ch);
/// True for code points that \left, \right and \big accept.
bool isDelimiterCodePoint(char32_t cp);

} // namespace tex
