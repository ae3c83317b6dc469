// SPDX-License-Identifier: MIT
#include "presentation/shared/SvgIcon.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>
#include <unordered_map>

namespace kavex {
namespace {

// Icons are drawn a few dozen pixels large; anything beyond this is a caller's mistake.
constexpr qreal kMaxIconPixels = 1024;
// When the cache reaches this count, pixmap() empties it whole before adding the next entry, which
// bounds the growth from changing sizes and tints.
constexpr qsizetype kMaxCachedPixmaps = 512;

QSvgRenderer* rendererFor(const QString& name) {
    // Owns the renderers until the program exits, so callers must not delete what they get. A name
    // that fails to load is stored as null, and later lookups do not try the file again.
    static std::unordered_map<QString, std::unique_ptr<QSvgRenderer>> renderers;
    auto it = renderers.find(name);
    if (it == renderers.end()) {
        auto renderer = std::make_unique<QSvgRenderer>(SvgIcon::resourcePath(name));
        if (!renderer->isValid()) {
            renderer.reset();
        }
        it = renderers.emplace(name, std::move(renderer)).first;
    }
    return it->second.get();
}

// rgba() includes alpha, so tints that differ only in opacity get separate entries. Opaque red at
// 10 by 20 pixels ends in "|10x20|ffff0000".
QString cacheKey(const QString& name, const QSize& pixels, const QColor& tint) {
    return name + QLatin1Char('|') + QString::number(pixels.width()) + QLatin1Char('x') +
           QString::number(pixels.height()) + QLatin1Char('|') + QString::number(tint.rgba(), 16);
}

} // namespace

QString SvgIcon::resourcePath(const QString& name) {
    return QStringLiteral(":/kavex/icons/") + name + QStringLiteral(".svg");
}

bool SvgIcon::exists(const QString& name) {
    return rendererFor(name) != nullptr;
}

QRectF SvgIcon::fittedRect(const QString& name, const QRectF& box) {
    const QSvgRenderer* renderer = rendererFor(name);
    if (renderer == nullptr || box.isEmpty()) {
        return {};
    }
    QSizeF natural = renderer->viewBoxF().size();
    // Without a usable view box there are no proportions to keep, and the icon fills the box.
    if (natural.isEmpty()) {
        natural = box.size();
    }
    // A 24 by 12 icon in a 48 by 48 box becomes 48 by 24, and centring leaves 12 above and below.
    const QSizeF fitted = natural.scaled(box.size(), Qt::KeepAspectRatio);
    QRectF rect(QPointF(), fitted);
    rect.moveCenter(box.center());
    return rect;
}

QPixmap SvgIcon::pixmap(const QString& name, const QSizeF& size, const QColor& tint,
                        qreal devicePixelRatio) {
    QSvgRenderer* renderer = rendererFor(name);
    const QSizeF device = size * devicePixelRatio;
    // The limit applies to device pixels: 600 units at a ratio of 2 make 1200 and are refused.
    if (renderer == nullptr || device.isEmpty() || device.width() > kMaxIconPixels ||
        device.height() > kMaxIconPixels) {
        return {};
    }
    // A size such as 0.3 would round to 0 and give a null image, so each side gets at least one
    // pixel.
    const QSize pixels = device.toSize().expandedTo(QSize(1, 1));
    static QHash<QString, QPixmap> cache;
    const QString key = cacheKey(name, pixels, tint);
    if (const auto it = cache.constFind(key); it != cache.constEnd()) {
        return *it;
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer->render(&painter, QRectF(QPointF(), QSizeF(pixels)));
        // Keep the drawn shape, take the colour from the palette.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    // Set only after drawing, which worked in raw pixels; from here on the pixmap reports its
    // logical size.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    if (cache.size() >= kMaxCachedPixmaps) {
        cache.clear();
    }
    cache.insert(key, pixmap);
    return pixmap;
}

void SvgIcon::paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& tint) {
    const QRectF target = fittedRect(name, box);
    if (target.isEmpty()) {
        return;
    }
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap icon = pixmap(name, target.size(), tint, ratio);
    if (!icon.isNull()) {
        // The target is in the painter's units but the source is in the pixmap's own pixels: 48
        // across for an icon 24 wide at a ratio of 2.
        painter.drawPixmap(target, icon, QRectF(QPointF(), QSizeF(icon.size())));
    }
}

} // namespace kavex
