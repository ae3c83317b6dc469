// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

namespace kavex {

// Largest side of a picture decoded for a question's bubble or the composer's thumbnail;
// larger ones are scaled down on reading.
inline constexpr int kBubbleImageDecodeBound = 2048;

// Decodes a picture with bounded size; a null image when the bytes are no picture.
[[nodiscard]] QImage decodeBubbleImage(const QByteArray& bytes);

} // namespace kavex
