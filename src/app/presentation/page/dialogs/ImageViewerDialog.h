// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/Message.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;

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
    static constexpr qint64 kMaxDownloadBytes = 20 * 1024 * 1024;
    static constexpr int kMaxImageSide = 16384;
    static constexpr int kTransferTimeoutMs = 30000;
    static constexpr int kDragThreshold = 4;
    static constexpr double kWheelZoomPerStep = 1.1; // one wheel notch (120 units)

    enum class Status { loading, ready, failed };

    // Covers the window of `anyWidget`. `network` fetches a picture known only by its
    // address; without one such a picture fails.
    ImageViewerDialog(QWidget* anyWidget, const Message& message,
                      QNetworkAccessManager* network = nullptr);
    ~ImageViewerDialog() override;

    // Builds and shows a viewer that deletes itself when closed.
    static ImageViewerDialog* open(QWidget* anyWidget, const Message& message,
                                   QNetworkAccessManager* network = nullptr);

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
    void _fetch(const QUrl& url, QNetworkAccessManager& network);
    void _clampOffset();
    void _close();

    QPointer<QWidget> _window;
    QPointer<QWidget> _returnFocus; // what had the focus before the viewer took it
    QImage _image;
    QImage _backdrop;
    QPointer<QNetworkReply> _reply;
    Status _status = Status::loading;
    double _scale = 1.0;
    QPointF _offset; // of the picture's centre from the widget's centre
    QPointF _pressAt;
    QPointF _lastDrag;
    bool _pressed = false;
    bool _dragged = false;
};

} // namespace kavex
