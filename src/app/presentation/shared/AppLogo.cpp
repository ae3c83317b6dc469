// SPDX-License-Identifier: MIT
#include "presentation/shared/AppLogo.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <optional>

namespace kavex {
namespace {

constexpr qsizetype kMaxCachedPixmaps = 8;

QSvgRenderer& renderer() {
    static QSvgRenderer logo(QStringLiteral(":/kavex/logo.svg"));
    return logo;
}

QSizeF naturalSize() {
    const QSizeF box = renderer().viewBoxF().size();
    return box.isEmpty() ? QSizeF(1, 1) : box;
}

QImage render(QSvgRenderer& drawing, const QSize& pixels) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing.render(&painter, QRectF(QPointF(), QSizeF(pixels)));
    painter.end();
    return image;
}

QImage render(const QSize& pixels) {
    return render(renderer(), pixels);
}

// The pixels a logo of natural proportions takes when fitted into size at this ratio; nothing
// when the size is empty or the bitmap would be beyond AppLogo::kMaxPixels.
std::optional<QSize> fittedPixels(const QSizeF& natural, const QSize& size, qreal ratio) {
    const QSizeF device = natural.scaled(QSizeF(size) * ratio, Qt::KeepAspectRatio);
    if (size.isEmpty() || device.width() > AppLogo::kMaxPixels ||
        device.height() > AppLogo::kMaxPixels) {
        return std::nullopt;
    }
    return device.toSize().expandedTo(QSize(1, 1));
}

} // namespace

int AppLogo::widthFor(int height) {
    const QSizeF natural = naturalSize();
    return qRound(natural.width() * height / natural.height());
}

QPixmap AppLogo::pixmap(const QSize& size, qreal devicePixelRatio) {
    const std::optional<QSize> device = fittedPixels(naturalSize(), size, devicePixelRatio);
    if (!device) {
        return {};
    }
    QPixmap pixmap = QPixmap::fromImage(render(*device));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QImage AppLogo::image(const QSize& size, qreal devicePixelRatio) {
    if (size.isEmpty()) {
        return {};
    }
    QSvgRenderer drawing(QStringLiteral(":/kavex/logo.svg"));
    const QSizeF box = drawing.viewBoxF().size();
    const std::optional<QSize> device =
        fittedPixels(box.isEmpty() ? QSizeF(1, 1) : box, size, devicePixelRatio);
    if (!device) {
        return {};
    }
    QImage image = render(drawing, *device);
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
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
        return kept.box == target.size() && qFuzzyCompare(kept.ratio, ratio);
    });
    QPixmap logo;
    if (it != drawn.cend()) {
        logo = it->logo;
    } else {
        logo = pixmap(target.size(), ratio);
        if (logo.isNull()) {
            return;
        }
        if (drawn.size() >= kMaxCachedPixmaps) {
            drawn.removeFirst();
        }
        drawn.append({target.size(), ratio, logo});
    }
    QRectF placed(QPointF(), logo.deviceIndependentSize());
    placed.moveCenter(QRectF(target).center());
    painter.drawPixmap(placed, logo, QRectF(QPointF(), QSizeF(logo.size())));
}

QIcon AppLogo::windowIcon() {
    return iconFrom(windowIconImages());
}

QList<QImage> AppLogo::windowIconImages() {
    QSvgRenderer drawing(QStringLiteral(":/kavex/logo.svg"));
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
