// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>

namespace tex {

/// How a formula sits in the page: a display block or inline within a line of text.
enum class Style { Display, Text };

/// Rendering options of one layout.
struct Options {
    qreal pixelSize = 20.0;    ///< the em of the formula's base font, in pixels
    QColor colour = Qt::black; ///< the colour of everything not coloured by \color
};

} // namespace tex
