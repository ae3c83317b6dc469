// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace kavex::imageio {

// The one set of bounds every picture from outside is decoded within: a bubble, the viewer
// and an attachment refuse the same pictures.
inline constexpr qint64 kMaxImageBytes = 64LL * 1024 * 1024;
inline constexpr int kMaxImageSide = 20000;
// 256 MiB at four bytes a pixel, the most a decoded picture may take.
inline constexpr qint64 kMaxImagePixels = 64LL * 1024 * 1024;

enum class ImageFormat { png, jpeg, webp };

enum class DecodeError { none, empty, tooManyBytes, unknownFormat, tooManyPixels, broken };

struct DecodedImage {
    QImage image;
    DecodeError error = DecodeError::none;
    std::optional<ImageFormat> format;

    [[nodiscard]] bool ok() const { return error == DecodeError::none; }
};

// The format the bytes themselves say, whatever a file name or a header claims.
[[nodiscard]] std::optional<ImageFormat> sniffFormat(const QByteArray& bytes);
// "png", "jpeg" or "webp".
[[nodiscard]] QString formatName(ImageFormat format);
// A sentence for the log; it names no picture.
[[nodiscard]] QString describe(DecodeError error);

// Decodes with the orientation applied. With `fitSide` above 0 the picture is scaled down
// while it is read so that its longer side is at most `fitSide`; the bounds hold for the
// picture as stored, before any scaling.
[[nodiscard]] DecodedImage decodeImage(const QByteArray& bytes, int fitSide = 0);

} // namespace kavex::imageio
