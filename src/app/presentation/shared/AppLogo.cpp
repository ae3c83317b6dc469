// SPDX-License-Identifier: MIT
#include "presentation/shared/AppLogo.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace kavex {
namespace {

// Draws the logo from its SVG resource into bitmaps, pixmaps and icons. renderFitted() turns a
// logical size and pixel ratio into device pixels, and render() does the drawing. widthFor(),
// pixmap() and paint() share one renderer, while image() and windowIconImages() each make their
// own and so can run on other threads. paint() also keeps up to this many finished pixmaps in an
// unlocked list, so it belongs to the GUI thread.
constexpr qsizetype kMaxCachedPixmaps = 8;

QString logoResource() {
    return QStringLiteral(":/kavex/logo.svg");
}

QSvgRenderer& renderer() {
    static QSvgRenderer logo(logoResource());
    return logo;
}

QSizeF naturalSize(const QSvgRenderer& drawing) {
    const QSizeF box = drawing.viewBoxF().size();
    // An empty view box becomes 1 by 1, so that widthFor() never divides by zero.
    return box.isEmpty() ? QSizeF(1, 1) : box;
}

QImage render(QSvgRenderer& drawing, const QSize& pixels) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before the logo is drawn over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing.render(&painter, QRectF(QPointF(), QSizeF(pixels)));
    painter.end();
    return image;
}

// The logo fitted into size (logical pixels) at this pixel ratio; empty when the size is empty
// or the bitmap would be beyond AppLogo::kMaxPixels.
QImage renderFitted(QSvgRenderer& drawing, const QSize& size, qreal ratio) {
    // A 200 by 100 logo fitted into 50 by 50 at ratio 2 has a box of 100 by 100 pixels and comes
    // out as 100 by 50.
    const QSizeF device = naturalSize(drawing).scaled(QSizeF(size) * ratio, Qt::KeepAspectRatio);
    // The limit counts device pixels and is checked before any bitmap is allocated: a square logo
    // at 600 logical pixels and ratio 2 needs 1200, so the result is empty.
    if (size.isEmpty() || device.width() > AppLogo::kMaxPixels ||
        device.height() > AppLogo::kMaxPixels) {
        return {};
    }
    // A very flat or narrow fit could round to zero pixels on one side, which would give a null
    // image.
    QImage image = render(drawing, device.toSize().expandedTo(QSize(1, 1)));
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

int AppLogo::widthFor(int height) {
    const QSizeF natural = naturalSize(renderer());
    // With a 200 by 100 view box, a height of 24 gives a width of 48.
    return qRound(natural.width() * height / natural.height());
}

QPixmap AppLogo::pixmap(const QSize& size, qreal devicePixelRatio) {
    return QPixmap::fromImage(renderFitted(renderer(), size, devicePixelRatio));
}

QImage AppLogo::image(const QSize& size, qreal devicePixelRatio) {
    if (size.isEmpty()) {
        return {}; // without reading the SVG
    }
    QSvgRenderer drawing(logoResource());
    return renderFitted(drawing, size, devicePixelRatio);
}

void AppLogo::paint(QPainter& painter, const QRect& target) {
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    // The few sizes the screens paint at, so that a repaint draws no SVG.
    struct Drawn {
        QSize box;
        qreal ratio;
        QPixmap logo;
    };
    static QList<Drawn> drawn;
    const auto it = std::find_if(drawn.cbegin(), drawn.cend(), [&](const Drawn& kept) {
        // The position is not part of the key, so the same pixmap serves targets of equal size
        // anywhere.
        return kept.box == target.size() && qFuzzyCompare(kept.ratio, ratio);
    });
    QPixmap logo;
    if (it != drawn.cend()) {
        logo = it->logo;
    } else {
        logo = pixmap(target.size(), ratio);
        // Nothing is painted or kept for an empty or oversized target.
        if (logo.isNull()) {
            return;
        }
        if (drawn.size() >= kMaxCachedPixmaps) {
            // The entry drawn first goes first; a hit does not move an entry back in the list.
            drawn.removeFirst();
        }
        drawn.append({target.size(), ratio, logo});
    }
    // The target is in logical units and the source in pixels. A 100 by 50 pixmap at ratio 2
    // covers 50 by 25, so in a 50 by 50 target it starts 12.5 down.
    QRectF placed(QPointF(), logo.deviceIndependentSize());
    placed.moveCenter(QRectF(target).center());
    painter.drawPixmap(placed, logo, QRectF(QPointF(), QSizeF(logo.size())));
}

QIcon AppLogo::windowIcon() {
    return iconFrom(windowIconImages());
}

QList<QImage> AppLogo::windowIconImages() {
    QSvgRenderer drawing(logoResource());
    QList<QImage> images;
    for (const int edge : kIconSizes) {
        images.append(render(drawing, QSize(edge, edge)));
    }
    return images;
}

QIcon AppLogo::iconFrom(const QList<QImage>& images) {
    QIcon icon;
    for (const QImage& image : images) {
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace kavex
