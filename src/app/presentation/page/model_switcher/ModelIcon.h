// SPDX-License-Identifier: MIT
#pragma once

#include <QPixmap>
#include <QString>

namespace kavex {

// A model's icon from the backend's SVG text. Larger texts than this are not parsed.
inline constexpr qsizetype kMaxModelSvgBytes = 256 * 1024;

// The icon `height` high, its width following the drawing; a blank square of that size
// when the text is empty, too large or no valid SVG.
[[nodiscard]] QPixmap renderModelIcon(const QString& svg, int height, qreal devicePixelRatio);

} // namespace kavex
