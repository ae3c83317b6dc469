// SPDX-License-Identifier: MIT
#include "presentation/page/composer/ImageInputThumbnail.h"

#include "presentation/shared/BubbleImage.h"
#include "presentation/shared/SvgIcon.h"
#include "presentation/theme/AppTheme.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>

namespace kavex {

namespace {

// Shows a rounded square preview with a small cross button over its top-right corner.
// setImageBytes decodes the bytes into a pixmap and asks for a repaint; paintEvent crops that
// pixmap to the square and draws a thin border over it. A click on the button only emits
// removeRequested, so the preview stays as it is until the owner acts.
class RemoveButton : public QAbstractButton {
public:
    explicit RemoveButton(QWidget* parent)
        : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Удалить изображение"));
        setFixedSize(ImageInputThumbnail::kRemoveIcon, ImageInputThumbnail::kRemoveIcon);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        SvgIcon::paint(painter, QStringLiteral("cross-filled"), rect(),
                       AppTheme::colorsOf(this).textIconprimary);
    }
};

} // namespace

ImageInputThumbnail::ImageInputThumbnail(QWidget* parent)
    : QWidget(parent)
    , _remove(new RemoveButton(this)) {
    // Room for the control that overhangs the top-right corner.
    setFixedSize(kSize + kRemoveRight, kSize + kRemoveUp);
    // The widget is 60 + 6 = 66 wide, so the button starts at 66 - 16 = 50 and ends at the right
    // edge, 6 past the square and 4 above it.
    _remove->move(kSize + kRemoveRight - kRemoveIcon, 0);
    connect(_remove, &QAbstractButton::clicked, this, &ImageInputThumbnail::removeRequested);
}

void ImageInputThumbnail::setImageBytes(const QByteArray& bytes) {
    // The composer passes the bytes again on each refresh, text changes included; equal bytes skip
    // the decoding.
    if (bytes == _bytes) {
        return;
    }
    _bytes = bytes;
    const QImage image = decodeBubbleImage(bytes);
    // Bytes that cannot be decoded clear the old preview. Otherwise the shorter side becomes 120,
    // twice the shown size: 1000 x 500 is kept as 240 x 120.
    _picture =
        image.isNull()
            ? QPixmap()
            : QPixmap::fromImage(image.scaled(kSize * 2, kSize * 2, Qt::KeepAspectRatioByExpanding,
                                              Qt::SmoothTransformation));
    update();
}

void ImageInputThumbnail::paintEvent(QPaintEvent*) {
    if (_picture.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, kRemoveUp, kSize, kSize);
    QPainterPath rounded;
    rounded.addRoundedRect(box, kRadius, kRadius);
    painter.save();
    painter.setClipPath(rounded);
    // Fills the square and centres the overflow: a 240 x 120 pixmap is drawn 120 x 60 from x = 30
    // - 60 = -30, and the clip hides 30 on either side.
    const QSizeF scaled =
        QSizeF(_picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    painter.drawPixmap(QRectF(box.center() - QPointF(scaled.width(), scaled.height()) / 2, scaled),
                       _picture, _picture.rect());
    painter.restore();
    QColor border(0x33, 0x33, 0x33);
    border.setAlphaF(0.3F);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the whole 1-pixel line inside the square.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

} // namespace kavex
