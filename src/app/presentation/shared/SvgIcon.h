// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace kavex {

// The application's icons: single-colour SVGs under :/kavex/icons/, tinted with a palette
// colour when painted. Rendered pixmaps are cached per name, size, colour and pixel ratio.
class SvgIcon {
public:
    [[nodiscard]] static QString resourcePath(const QString& name);
    [[nodiscard]] static bool exists(const QString& name);

    // Scales the icon to fit inside box keeping its proportions, centred.
    static void paint(QPainter& painter, const QString& name, const QRectF& box,
                      const QColor& tint);
    // An empty pixmap when the icon is unknown or the size is empty or absurd.
    [[nodiscard]] static QPixmap pixmap(const QString& name, const QSizeF& size, const QColor& tint,
                                        qreal devicePixelRatio);
    // Where paint() puts an icon of this name inside box.
    [[nodiscard]] static QRectF fittedRect(const QString& name, const QRectF& box);
};

// The application's bitmap logo.
inline constexpr char kAppLogoResource[] = ":/kavex/icons/logo.png";

} // namespace kavex
