// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRect>

class QPainter;

namespace kavex {

// The application's logo, drawn from its SVG at the size it is shown: a decoded bitmap of the
// full-size logo costs a megabyte in every place that keeps one.
class AppLogo {
public:
    // The edges of the window icon: what title bars, task bars and switchers ask for.
    static constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128};
    // Nothing drawn larger than this; the bitmap logo covers exports at full size.
    static constexpr int kMaxPixels = 1024;

    // The logo's width when drawn this high, its proportions kept.
    [[nodiscard]] static int widthFor(int height);
    // The logo fitted into size (logical pixels) for a screen of this pixel ratio, drawn anew;
    // empty when the size is empty or beyond kMaxPixels.
    [[nodiscard]] static QPixmap pixmap(const QSize& size, qreal devicePixelRatio);
    // The same as a bitmap of that pixel ratio, drawn by a renderer of its own, so that any
    // thread may draw it.
    [[nodiscard]] static QImage image(const QSize& size, qreal devicePixelRatio);
    // Draws the logo fitted into target, centred, sharp at the painter's pixel ratio; the last
    // few sizes drawn are kept, so a repaint is cheap.
    static void paint(QPainter& painter, const QRect& target);
    // The window icon at kIconSizes.
    [[nodiscard]] static QIcon windowIcon();
    // The window icon's bitmaps, drawn by a renderer of their own, so that any thread may draw
    // them while the window is being built.
    [[nodiscard]] static QList<QImage> windowIconImages();
    // An icon of such bitmaps; only the thread of the application object may make it.
    [[nodiscard]] static QIcon iconFrom(const QList<QImage>& images);
};

} // namespace kavex
