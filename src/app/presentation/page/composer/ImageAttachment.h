// SPDX-License-Identifier: MIT
#pragma once

#include "platform/imageio/ImageDecoder.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QMimeData;
class QWidget;

namespace kavex {

// The checks and the re-encoding every way of attaching a picture goes through: the file
// panel, a drop and a paste.
namespace image_attachment {

inline constexpr int kBound = 1000; // longest side after re-encoding
inline constexpr int kJpegQuality = 95;
inline constexpr qint64 kMaxBytes = 5LL * 1024 * 1024;             // the largest picture we send
inline constexpr qint64 kMaxSourceBytes = imageio::kMaxImageBytes; // larger files are not read

inline constexpr char16_t kFormatError[] =
    u"Недопустимый формат изображения. Доступные форматы: png,jpeg,webp";
inline constexpr char16_t kSizeError[] = u"Ошибка. Размер картинки не должен превышать 5 МБ.";

// The part of the path after its last ".", in lower case, is one we take.
[[nodiscard]] bool hasAllowedExtension(const QString& path);
// Logs the size in mebibytes; true when at most 5 MiB.
[[nodiscard]] bool isAllowedLength(qint64 bytes);
// Re-encodes as JPEG with the orientation applied and the sides brought within the
// bound; nothing when the bytes are no picture or an absurd one.
[[nodiscard]] std::optional<QByteArray> compress(const QByteArray& source);
// The format word ("png", "jpeg", "webp") of a picture's bytes, or "" for anything else.
[[nodiscard]] QString formatOf(const QByteArray& bytes);

// One picture carried by dragged or pasted data: its bytes and its format word.
struct Carried {
    QByteArray bytes;
    QString format;
};
enum class Offer { copy, forbidden, none };
// Exactly one PNG, JPEG or WebP picture: copy; one item of another kind: forbidden; more
// than one item: none.
[[nodiscard]] Offer offerFor(const QMimeData& data);
[[nodiscard]] std::optional<Carried> pictureIn(const QMimeData& data);

} // namespace image_attachment

} // namespace kavex
