// SPDX-License-Identifier: MIT
#include "presentation/page/composer/ImageAttachment.h"

#include "platform/imageio/ImageDecoder.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace kavex::image_attachment {

// Decides whether dragged or pasted data holds a picture to attach, extracts its bytes, and
// re-encodes pictures as JPEG. offerFor goes by file names and data types without examining the
// picture's bytes, so it can be asked repeatedly during a drag. pictureIn starts from that answer,
// then reads the data and checks encoded bytes for their real format. compress is a separate step
// for the caller, and isAllowedLength judges a byte count. Failures come back as an empty optional
// or an empty string.
Q_LOGGING_CATEGORY(lcAttach, "kavex.composer.image")

namespace {

const QStringList& allowedExtensions() {
    static const QStringList kExtensions{QStringLiteral("jpeg"), QStringLiteral("jpg"),
                                         QStringLiteral("webp"), QStringLiteral("png")};
    return kExtensions;
}

// Uses the same words as formatOf, so pictureIn can compare the declared type with the sniffed
// one. Empty means a type that is not taken.
QString mimeWord(const QString& mime) {
    if (mime == QLatin1String("image/png")) {
        return QStringLiteral("png");
    }
    if (mime == QLatin1String("image/jpeg")) {
        return QStringLiteral("jpeg");
    }
    if (mime == QLatin1String("image/webp")) {
        return QStringLiteral("webp");
    }
    return {};
}

std::optional<QByteArray> readBounded(const QString& path) {
    QFile file(path);
    // The size is checked before opening, so a file over the limit is never loaded into memory. A
    // missing file has size 0 and fails at open.
    if (file.size() > kMaxSourceBytes || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

bool hasAllowedExtension(const QString& path) {
    // "a.b.PNG" gives "png" and is taken. "/a.b/photo" gives "b/photo" and a path with no dot
    // gives -1, so both are refused.
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot >= 0 && allowedExtensions().contains(path.mid(dot + 1).toLower());
}

bool isAllowedLength(qint64 bytes) {
    qCDebug(lcAttach).noquote() << "Image size(mb): " + QString::number(double(bytes) / 1048576);
    return bytes <= kMaxBytes;
}

QString formatOf(const QByteArray& bytes) {
    const auto format = imageio::sniffFormat(bytes);
    return format ? imageio::formatName(*format) : QString();
}

std::optional<QByteArray> compress(const QByteArray& source) {
    if (source.isEmpty() || source.size() > kMaxSourceBytes) {
        return std::nullopt;
    }
    const QImage picture = imageio::decodeImage(source, kBound).image;
    if (picture.isNull()) {
        return std::nullopt;
    }
    // JPEG has no transparency: lay the picture on white.
    QImage opaque(picture.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    // The temporary painter ends with this statement, so nothing is painting on the image when the
    // writer reads it.
    QPainter(&opaque).drawImage(0, 0, picture);
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    QImageWriter writer(&sink, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(opaque)) {
        return std::nullopt;
    }
    return out;
}

Offer offerFor(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    if (urls.size() > 1) {
        return Offer::none;
    }
    // A single URL settles the answer by itself, even if image data comes with it. Only the name
    // is checked: a text file called x.png gets copy here and is turned down later by pictureIn.
    if (urls.size() == 1) {
        const QUrl& url = urls.first();
        return url.isLocalFile() && hasAllowedExtension(url.toLocalFile()) ? Offer::copy
                                                                           : Offer::forbidden;
    }
    for (const QString& mime : data.formats()) {
        if (!mimeWord(mime).isEmpty()) {
            return Offer::copy;
        }
    }
    return data.hasImage() ? Offer::copy : Offer::forbidden;
}

std::optional<Carried> pictureIn(const QMimeData& data) {
    if (offerFor(data) != Offer::copy) {
        return std::nullopt;
    }
    // The copy answer means there is exactly one URL here and that it is a local file.
    if (!data.urls().isEmpty()) {
        const auto bytes = readBounded(data.urls().first().toLocalFile());
        if (!bytes) {
            return std::nullopt;
        }
        // The bytes decide, not the extension: a JPEG stored as photo.png is returned as "jpeg".
        const QString format = formatOf(*bytes);
        if (format.isEmpty()) {
            return std::nullopt;
        }
        return Carried{*bytes, format};
    }
    for (const QString& mime : data.formats()) {
        const QString word = mimeWord(mime);
        if (!word.isEmpty()) {
            const QByteArray bytes = data.data(mime);
            // A form whose bytes do not match its declared type is passed over and the next one is
            // tried; the plain bitmap is the last resort.
            if (formatOf(bytes) == word) {
                return Carried{bytes, word};
            }
        }
    }
    // A picture on the clipboard without an encoded form (a screenshot tool's bitmap).
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (image.isNull()) {
        return std::nullopt;
    }
    QByteArray png;
    QBuffer sink(&png);
    sink.open(QIODevice::WriteOnly);
    image.save(&sink, "PNG");
    return Carried{png, QStringLiteral("png")};
}

} // namespace kavex::image_attachment
