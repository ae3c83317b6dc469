// SPDX-License-Identifier: MIT
#include "ImageFile.h"

#include "CliError.h"
#include "platform/imageio/ImageDecoder.h"

#include <QFile>
#include <QFileInfo>

namespace kavex::cli {

// Loads a picture in one pass: it opens the file, enforces the size limit, checks the format by
// content and returns the bytes with the bare file name, without its folder.
ImageModel ImageFile::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw CliError(
            QStringLiteral("cannot read the image %1: %2").arg(path, file.errorString()));
    }
    if (file.size() > kMaxBytes) {
        throw CliError(QStringLiteral("the image %1 is larger than %2 MB")
                           .arg(path)
                           .arg(kMaxBytes / (1024 * 1024)));
    }
    // size() can be 0 for a pipe or outdated for a growing file. Asking for one byte beyond the
    // 20971520 allowed exposes such input without reading all of it.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes) {
        throw CliError(QStringLiteral("the image %1 is larger than %2 MB")
                           .arg(path)
                           .arg(kMaxBytes / (1024 * 1024)));
    }
    // The bytes decide, by the same signatures the window reads pictures by.
    if (!imageio::sniffFormat(bytes)) {
        throw CliError(QStringLiteral("%1 is not a PNG, JPEG or WebP image").arg(path));
    }
    return ImageModel{bytes, QFileInfo(path).fileName()};
}

} // namespace kavex::cli
