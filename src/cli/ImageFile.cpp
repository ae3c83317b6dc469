// SPDX-License-Identifier: MIT
#include "ImageFile.h"

#include "CliError.h"

#include <QFile>
#include <QFileInfo>

namespace kavex::cli {

QString ImageFile::detectFormat(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        return QStringLiteral("png");
    }
    if (bytes.startsWith("\xff\xd8\xff")) {
        return QStringLiteral("jpeg");
    }
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") {
        return QStringLiteral("webp");
    }
    return {};
}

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
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes) {
        throw CliError(QStringLiteral("the image %1 is larger than %2 MB")
                           .arg(path)
                           .arg(kMaxBytes / (1024 * 1024)));
    }
    if (detectFormat(bytes).isEmpty()) {
        throw CliError(QStringLiteral("%1 is not a PNG, JPEG or WebP image").arg(path));
    }
    return ImageModel{bytes, QFileInfo(path).fileName()};
}

} // namespace kavex::cli
