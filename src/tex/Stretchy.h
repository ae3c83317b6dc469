// SPDX-License-Identifier: MIT
#pragma once

#include "Node.h"

namespace tex {

/// The smallest variant at least `target` pixels long (vertical: height plus depth),
/// else a glyph assembly; vertical assemblies sit on the baseline.
BoxPtr stretchyGlyph(const LayoutEnv& env, char32_t codePoint, double target, bool horizontal);

/// A delimiter sized for a list of this height and depth, centred on the axis
/// (Appendix G, rule 19). Code point 0 is the null delimiter.
BoxPtr delimiterFor(const LayoutEnv& env, char32_t codePoint, double height, double depth);

/// A delimiter at least `size` pixels tall, centred on the axis.
BoxPtr sizedDelimiter(const LayoutEnv& env, char32_t codePoint, double size);

/// Centres a box vertically on the math axis.
BoxPtr centredOnAxis(const LayoutEnv& env, BoxPtr box, const char* tag);

} // namespace tex
