// SPDX-License-Identifier: MIT
#include "presentation/shared/BubbleImage.h"

#include "platform/imageio/ImageDecoder.h"

namespace kavex {

// Decodes the bytes within the size bound and keeps only the result's image.
QImage decodeBubbleImage(const QByteArray& bytes) {
    return imageio::decodeImage(bytes, kBubbleImageDecodeBound).image;
}

} // namespace kavex
