// SPDX-License-Identifier: MIT
#include "platform/imageio/ImageDecoder.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace kavex::imageio {

namespace {

// Turns picture bytes into an image or an error, with the cheap checks first: emptiness, byte
// count, signature, then the size in the header, and only then the pixels. The signature decides
// which reader Qt is asked for. A refusal carries a null image, and also the format once that is
// known.
const char* readerFormat(ImageFormat format) {
    switch (format) {
    case ImageFormat::png:
        return "png";
    case ImageFormat::jpeg:
        return "jpeg";
    case ImageFormat::webp:
        return "webp";
    }
    return "";
}

DecodedImage failed(DecodeError error, std::optional<ImageFormat> format = std::nullopt) {
    return DecodedImage{QImage(), error, format};
}

} // namespace

std::optional<ImageFormat> sniffFormat(const QByteArray& bytes) {
    // The signatures themselves: asking every installed reader would let formats we do not
    // take (and their decoders) see the bytes.
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        return ImageFormat::png;
    }
    if (bytes.startsWith("\xff\xd8\xff")) {
        return ImageFormat::jpeg;
    }
    // A RIFF file has its length in bytes 4 to 7 and its kind in bytes 8 to 11, so 12 bytes are
    // the least that tell WebP from a WAV or AVI file.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") {
        return ImageFormat::webp;
    }
    return std::nullopt;
}

QString formatName(ImageFormat format) {
    return QString::fromLatin1(readerFormat(format));
}

QString describe(DecodeError error) {
    switch (error) {
    case DecodeError::none:
        return QStringLiteral("decoded");
    case DecodeError::empty:
        return QStringLiteral("no picture data");
    case DecodeError::tooManyBytes:
        return QStringLiteral("picture data larger than %1 bytes").arg(kMaxImageBytes);
    case DecodeError::unknownFormat:
        return QStringLiteral("not a PNG, JPEG or WebP picture");
    case DecodeError::tooManyPixels:
        return QStringLiteral("picture larger than %1 pixels or %2 pixels a side")
            .arg(kMaxImagePixels)
            .arg(kMaxImageSide);
    case DecodeError::broken:
        return QStringLiteral("picture data could not be decoded");
    }
    return {};
}

DecodedImage decodeImage(const QByteArray& bytes, int fitSide) {
    if (bytes.isEmpty()) {
        return failed(DecodeError::empty);
    }
    if (bytes.size() > kMaxImageBytes) {
        return failed(DecodeError::tooManyBytes);
    }
    const std::optional<ImageFormat> format = sniffFormat(bytes);
    if (!format) {
        return failed(DecodeError::unknownFormat);
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, readerFormat(*format));
    // If this were on, the reader would ignore the format named above and choose by content
    // itself.
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    // The limit is in MiB: 67108864 pixels at 4 bytes make 256. A picture stored with 8 bytes a
    // pixel meets it at half as many pixels; the read then gives a null image, reported as broken.
    reader.setAllocationLimit(int(kMaxImagePixels * 4 / (1024 * 1024)));
    // The size comes from the header, before any pixel is made.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        return failed(DecodeError::broken, format);
    }
    // Both bounds are needed: 20000 x 20000 passes the side check but has 400 million pixels and
    // is refused, while 8192 x 8192 is exactly the pixel limit and passes.
    if (size.width() > kMaxImageSide || size.height() > kMaxImageSide ||
        qint64(size.width()) * size.height() > kMaxImagePixels) {
        return failed(DecodeError::tooManyPixels, format);
    }
    // With fitSide 800 a 4000 x 3000 picture is read as 800 x 600. The size is the stored one,
    // before the orientation is applied, but the box is square, so a quarter turn to 600 x 800
    // still fits. Smaller pictures are never enlarged.
    if (fitSide > 0 && std::max(size.width(), size.height()) > fitSide) {
        reader.setScaledSize(size.scaled(fitSide, fitSide, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return failed(DecodeError::broken, format);
    }
    return DecodedImage{std::move(image), DecodeError::none, format};
}

} // namespace kavex::imageio
