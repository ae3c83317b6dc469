// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/Message.h"
#include "platform/imageio/ImageService.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace kavex {

// A message's picture over the whole window, which is blurred and dimmed behind it. It
// opens fitted to the window, zooms in without limit but never below the fit, pans with a
// drag, and closes on a click anywhere.
class ImageViewerDialog : public QWidget {
    Q_OBJECT

public:
    static constexpr double kBlurSigma = 3.0;
    static constexpr QRgb kDimColor = 0x99000000; // black at 60 %
    static constexpr int kCrossSize = 24;
    static constexpr int kCrossMargin = 20;
    static constexpr qint64 kMaxDownloadBytes = imageio::ImageService::kMaxFetchBytes;
    static constexpr int kDragThreshold = 4;
    static constexpr double kWheelZoomPerStep = 1.1; // one wheel notch (120 units)

    enum class Status { loading, ready, failed };

    // Covers the window of `anyWidget`. `images` fetches a picture known only by its
    // address; without it such a picture fails.
    ImageViewerDialog(QWidget* anyWidget, const Message& message,
                      imageio::ImageService* images = nullptr);
    ~ImageViewerDialog() override;

    // Builds and shows a viewer that deletes itself when closed.
    static ImageViewerDialog* open(QWidget* anyWidget, const Message& message,
                                   imageio::ImageService* images = nullptr);

    [[nodiscard]] Status status() const { return _status; }
    [[nodiscard]] double scale() const { return _scale; }
    [[nodiscard]] double fitScale() const;
    // Where the picture is painted, in widget coordinates.
    [[nodiscard]] QRectF imageRect() const;
    [[nodiscard]] QRect crossRect() const;
    [[nodiscard]] const QImage& backdrop() const { return _backdrop; }

    // Multiplies the scale around a point, keeping the point where it is; the scale never
    // goes below the fit.
    void zoomBy(double factor, const QPointF& anchor);
    void panBy(const QPointF& delta);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _captureBackdrop();
    void _setImage(const QImage& image);
    void _fail();
    void _fetch(const QUrl& url, imageio::ImageService& images);
    void _clampOffset();
    void _close();

    QPointer<QWidget> _window;
    QPointer<QWidget> _returnFocus; // what had the focus before the viewer took it
    QImage _image;
    QImage _backdrop;
    Status _status = Status::loading;
    double _scale = 1.0;
    QPointF _offset; // of the picture's centre from the widget's centre
    QPointF _pressAt;
    QPointF _lastDrag;
    bool _pressed = false;
    bool _dragged = false;
};

} // namespace kavex
