// SPDX-License-Identifier: MIT
#include "presentation/page/model_switcher/ModelIcon.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace kavex {

namespace {

// Renders SVG text into pixmaps of a requested height for the model rows to paint. Empty,
// oversized or unparseable text gives a transparent square, while a height outside 1 to 512 gives
// a null pixmap. Finished drawings go into a static cache that has no lock, so calls belong on the
// GUI thread.
QPixmap blank(int height, qreal ratio) {
    QPixmap pixmap(QSize(height, height) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QPixmap renderModelIcon(const QString& svg, int height, qreal devicePixelRatio) {
    const qreal ratio = std::clamp(devicePixelRatio, 1.0, 4.0);
    if (height <= 0 || height > 512) {
        return {};
    }
    const QByteArray bytes = svg.toUtf8();
    if (bytes.isEmpty() || bytes.size() > kMaxModelSvgBytes) {
        return blank(height, ratio);
    }
    static QHash<QString, QPixmap> cache;
    const QString key = QString::number(qHash(bytes)) + u'/' + QString::number(height) + u'/' +
                        QString::number(ratio);
    if (const auto found = cache.constFind(key); found != cache.cend()) {
        return *found;
    }
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid() || renderer.defaultSize().isEmpty()) {
        return blank(height, ratio);
    }
    // Both candidates are non-empty by now, so the division below never has a zero height.
    const QSizeF natural =
        renderer.viewBoxF().isEmpty() ? QSizeF(renderer.defaultSize()) : renderer.viewBoxF().size();
    // At height 24 a 48 by 24 view box gives width 48; a 1000 by 10 one would give 2400 and is
    // held to 96.
    const int width =
        std::clamp(int(std::lround(height * natural.width() / natural.height())), 1, height * 4);
    QPixmap pixmap(QSize(width, height) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, width, height));
    painter.end();
    // Cleared whole before the insert, so the map never holds more than 65 pixmaps.
    if (cache.size() > 64) {
        cache.clear();
    }
    cache.insert(key, pixmap);
    return pixmap;
}

} // namespace kavex
