// SPDX-License-Identifier: MIT
#include "presentation/page/dialogs/ImageViewerDialog.h"

#include "platform/imageio/ImageDecoder.h"
#include "platform/imageio/ImageUrlRule.h"
#include "presentation/page/dialogs/GaussianBlur.h"
#include "presentation/shared/SvgIcon.h"
#include "presentation/style/AppTextStyles.h"

#include <QGestureEvent>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>

#include <cmath>

namespace kavex {

namespace {

// Shows one picture over a window and turns mouse, wheel, key and gesture input into zooming,
// panning or closing. The picture comes from the message's own bytes or from a download, and both
// end in _setImage or _fail, which set the status that paintEvent draws. The view is held as a
// scale and an offset from the widget's centre; imageRect derives the painted place from them.
// Zooming, panning and resizing each finish with _clampOffset, so the picture can't be lost
// outside the window.
QImage decodeLimited(const QByteArray& bytes) {
    return imageio::decodeImage(bytes).image;
}

} // namespace

// Embedded bytes win over an address, and an address is fetched only if the rule allows it and a
// service was given. Without a widget there is no window to cover, so the backdrop stays empty and
// the focus has nowhere to return.
ImageViewerDialog::ImageViewerDialog(QWidget* anyWidget, const Message& message,
                                     imageio::ImageService* images)
    : QWidget(anyWidget != nullptr ? anyWidget->window() : nullptr)
    , _window(anyWidget != nullptr ? anyWidget->window() : nullptr)
    , _returnFocus(_window ? _window->focusWidget() : nullptr) {
    setAccessibleName(QStringLiteral("Просмотр изображения"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    // Taken while the viewer is still hidden, otherwise it would appear in its own backdrop.
    _captureBackdrop();
    if (_window) {
        setGeometry(_window->rect());
        // A child outside a layout doesn't follow its parent's size, so the window's resizes are
        // watched.
        _window->installEventFilter(this);
    }
    if (message.image && !message.image->image.isEmpty()) {
        _setImage(decodeLimited(message.image->image));
    } else if (message.imageUrl && images != nullptr &&
               imageio::isAllowedImageUrl(QUrl(*message.imageUrl))) {
        _fetch(QUrl(*message.imageUrl), *images);
    } else {
        _fail();
    }
}

// The image service drops a download once no viewer waits for it.
ImageViewerDialog::~ImageViewerDialog() = default;

ImageViewerDialog* ImageViewerDialog::open(QWidget* anyWidget, const Message& message,
                                           imageio::ImageService* images) {
    // The returned pointer is valid only until the viewer closes, because closing deletes it.
    auto* viewer = new ImageViewerDialog(anyWidget, message, images);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
    viewer->raise();
    viewer->setFocus(Qt::PopupFocusReason);
    return viewer;
}

double ImageViewerDialog::fitScale() const {
    if (_image.isNull() || width() <= 0 || height() <= 0) {
        return 1.0;
    }
    // A 1600x800 image at pixel ratio 2 counts as 800x400; in a 400x400 window the scale is
    // min(0.5, 1.0) = 0.5. Pictures smaller than the window are enlarged to fit.
    const QSizeF logical = QSizeF(_image.size()) / _image.devicePixelRatio();
    return std::min(width() / logical.width(), height() / logical.height());
}

QRectF ImageViewerDialog::imageRect() const {
    if (_image.isNull()) {
        return {};
    }
    const QSizeF size = QSizeF(_image.size()) / _image.devicePixelRatio() * _scale;
    QRectF placed(QPointF(), size);
    placed.moveCenter(QRectF(rect()).center() + _offset);
    return placed;
}

QRect ImageViewerDialog::crossRect() const {
    return {width() - kCrossMargin - kCrossSize, kCrossMargin, kCrossSize, kCrossSize};
}

void ImageViewerDialog::zoomBy(double factor, const QPointF& anchor) {
    if (_image.isNull() || !std::isfinite(factor) || factor <= 0.0) {
        return;
    }
    const double next = std::max(fitScale(), _scale * factor);
    // The floor at the fit may cut the requested factor, so the offset has to use the factor
    // really applied. With the centre at x = 300, the anchor at 100 and a factor of 2, the centre
    // moves to 100 + 200 * 2 = 500.
    const double applied = next / _scale;
    // Keep the picture's point under the anchor in place.
    const QPointF centre = QRectF(rect()).center() + _offset;
    const QPointF fromAnchor = centre - anchor;
    _offset = anchor + fromAnchor * applied - QRectF(rect()).center();
    _scale = next;
    _clampOffset();
    update();
}

void ImageViewerDialog::panBy(const QPointF& delta) {
    _offset += delta;
    _clampOffset();
    update();
}

void ImageViewerDialog::_clampOffset() {
    // The picture may be moved only as far as it is larger than the window.
    const QSizeF size = imageRect().size();
    // A picture 1000 wide in a 600 wide window may shift 200 either way; one that fits gets 0 and
    // stays centred.
    const double freeX = std::max(0.0, (size.width() - width()) / 2.0);
    const double freeY = std::max(0.0, (size.height() - height()) / 2.0);
    _offset.setX(std::clamp(_offset.x(), -freeX, freeX));
    _offset.setY(std::clamp(_offset.y(), -freeY, freeY));
}

void ImageViewerDialog::_captureBackdrop() {
    if (!_window) {
        return;
    }
    const QImage shot = _window->grab().toImage();
    // The blur counts device pixels, so sigma grows with the screen's ratio: 3 becomes 6 at ratio
    // 2.
    _backdrop = gaussianBlur(shot, kBlurSigma * shot.devicePixelRatio());
}

void ImageViewerDialog::_setImage(const QImage& image) {
    if (image.isNull()) {
        _fail();
        return;
    }
    _image = image;
    _status = Status::ready;
    _scale = fitScale();
    _offset = {};
    update();
}

void ImageViewerDialog::_fail() {
    _image = {};
    _status = Status::failed;
    update();
}

void ImageViewerDialog::_fetch(const QUrl& url, imageio::ImageService& images) {
    // A download that yields a null image reaches _fail through _setImage.
    images.load(url, 0, this,
                [this](const imageio::ImageService::Loaded& loaded) { _setImage(loaded.image); });
}

void ImageViewerDialog::_close() {
    // Hidden while it has the focus, the viewer would pass the focus on as a Tab press does
    // and light the next control's keyboard ring: it goes back to where it was instead.
    clearFocus();
    if (_returnFocus && _returnFocus->isVisible()) {
        _returnFocus->setFocus(Qt::OtherFocusReason);
    }
    // Sent before close(), which may schedule the viewer's deletion.
    emit closed();
    close();
}

void ImageViewerDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!_backdrop.isNull()) {
        painter.drawImage(QRectF(rect()), _backdrop);
    }
    painter.fillRect(rect(), QColor::fromRgba(kDimColor));
    if (_status == Status::ready) {
        painter.drawImage(imageRect(), _image);
    } else {
        painter.setPen(Qt::white);
        painter.setFont(AppTextStyles::body1Regular.font());
        painter.drawText(rect(), Qt::AlignCenter,
                         _status == Status::loading
                             ? QStringLiteral("Загрузка изображения…")
                             : QStringLiteral("Не удалось загрузить изображение"));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    SvgIcon::paint(painter, QStringLiteral("cross-close"), QRectF(crossRect()), Qt::white);
}

void ImageViewerDialog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A zoom above the new fit is kept; one below it is raised, so a growing window never leaves
    // the picture smaller than the fit.
    _scale = std::max(_scale, fitScale());
    _clampOffset();
}

void ImageViewerDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        _pressed = true;
        _dragged = false;
        // Both points start at the press, so the first pan also covers the distance spent passing
        // the threshold.
        _pressAt = _lastDrag = event->position();
    }
}

void ImageViewerDialog::mouseMoveEvent(QMouseEvent* event) {
    if (!_pressed) {
        return;
    }
    // Horizontal and vertical travel are added: 3 + 1 is still a tap, 3 + 2 is a drag. Once set,
    // the flag holds until the next press, even if the pointer comes back.
    if ((event->position() - _pressAt).manhattanLength() > kDragThreshold) {
        _dragged = true;
    }
    if (_dragged) {
        panBy(event->position() - _lastDrag);
        _lastDrag = event->position();
    }
}

void ImageViewerDialog::mouseReleaseEvent(QMouseEvent* event) {
    // A release whose press began elsewhere must not close the viewer.
    if (event->button() != Qt::LeftButton || !_pressed) {
        return;
    }
    _pressed = false;
    if (!_dragged) {
        _close(); // a tap anywhere, the cross included
    }
}

void ImageViewerDialog::wheelEvent(QWheelEvent* event) {
    // Half a notch, 60 units, zooms by 1.1^0.5, about 1.05; negative steps zoom out by the same
    // ratio.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0.0) {
        zoomBy(std::pow(kWheelZoomPerStep, steps), event->position());
    }
    // Accepted even without a vertical step, so the page underneath doesn't scroll.
    event->accept();
}

void ImageViewerDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        _close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ImageViewerDialog::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The value is a change relative to the current size: 0.05 means a factor of 1.05.
            zoomBy(1.0 + gesture->value(), gesture->position());
            return true;
        }
    }
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            // The pinch centre is in global coordinates, while zoomBy expects the widget's own.
            zoomBy(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            return true;
        }
    }
    return QWidget::event(event);
}

bool ImageViewerDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && event->type() == QEvent::Resize) {
        setGeometry(_window->rect());
    }
    // The event is passed on, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace kavex
