// SPDX-License-Identifier: MIT
#include "platform/imageio/ImageService.h"
#include "presentation/page/dialogs/ImageViewerDialog.h"
#include "support/EncodedImage.h"
#include "support/FakeBackend.h"

#include <QBuffer>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace kavex;
using namespace kavex::test;

namespace {

QByteArray pngBytes(QSize size) {
    return encodedImage(size, "PNG", Qt::red);
}

// The bytes go in unchecked, so the placeholder test can pass text through here as if it were a
// picture.
Message withBytes(const QByteArray& bytes) {
    Message message;
    message.fromUser = true;
    message.image = ImageModel{bytes, u"picture.png"_qs};
    return message;
}

// Leaves the picture's bytes unset, so the viewer has nothing but the address to work from.
Message withUrl(const QString& url) {
    Message message;
    message.fromUser = true;
    message.imageUrl = url;
    return message;
}

// A window whose left half is black and right half white: a sharp edge to see the blur on.
class HalfWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // White goes down first over the whole rect; painted second it would wipe out the black
        // half. At 800 wide, black covers x from 0 to 399.
        painter.fillRect(rect(), Qt::white);
        painter.fillRect(QRect(0, 0, width() / 2, height()), Qt::black);
    }
};

} // namespace

// Runs the image viewer over a real, shown window and checks it through its status, scale, picture
// rectangle and backdrop. Each test gets a fresh window from init(), and the picture reaches the
// viewer in a Message, either as bytes or as an address.
class TestImageViewer : public QObject {
    Q_OBJECT

    std::unique_ptr<HalfWindow> _window;

private slots:
    void init() {
        _window = std::make_unique<HalfWindow>();
        // The expected scales and rectangles below are worked out from this size, so changing it
        // means recalculating them.
        _window->resize(800, 600);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }
    void cleanup() { _window.reset(); }

    void opensFittedAndZoomsInWithoutLimitButNeverBelowTheFit() {
        ImageViewerDialog viewer(_window.get(), withBytes(pngBytes({200, 100})));
        viewer.show();
        QCOMPARE(viewer.status(), ImageViewerDialog::Status::ready);
        QCOMPARE(viewer.geometry(), _window->rect());
        // The fit is the smaller of 800/200 = 4 and 600/100 = 6. The picture then measures 800 by
        // 400, which leaves (600 - 400) / 2 = 100 above and below it.
        QCOMPARE(viewer.fitScale(), 4.0);
        QCOMPARE(viewer.scale(), 4.0);
        QCOMPARE(viewer.imageRect(), QRectF(0, 100, 800, 400));

        // A quarter of the fit would be scale 1, so the scale has to be held at 4.
        viewer.zoomBy(0.25, QPointF(400, 300));
        QCOMPARE(viewer.scale(), 4.0);
        for (int notch = 0; notch < 100; ++notch) {
            // An angle delta of 120 is one ordinary wheel notch. To pass 40000 from 4 in a hundred
            // of them, each notch has to enlarge by about 1.097 or more. The cursor stays off
            // centre at (100, 100), so the zoom must grow around it for the picture to be still
            // under that point at the end.
            QWheelEvent wheel(QPointF(100, 100), viewer.mapToGlobal(QPointF(100, 100)), {},
                              QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&viewer, &wheel);
        }
        QVERIFY(viewer.scale() > 4.0 * 10000); // no upper limit
        QVERIFY(viewer.imageRect().contains(QPointF(100, 100)));
        // This factor takes any scale below 4e9 under the fit. The picture must then be centred
        // again, although the earlier zooming was done around another point.
        viewer.zoomBy(1e-9, QPointF(400, 300));
        QCOMPARE(viewer.scale(), 4.0);
        QCOMPARE(viewer.imageRect(), QRectF(0, 100, 800, 400));
    }

    void aDragPansTheZoomedPictureAndAClickCloses() {
        auto* viewer = ImageViewerDialog::open(_window.get(), withBytes(pngBytes({200, 100})));
        // The pointer turns null when the viewer is destroyed, which lets the last line check that
        // closing also deletes it.
        QPointer<ImageViewerDialog> alive(viewer);
        QSignalSpy closed(viewer, &ImageViewerDialog::closed);
        // Twice the fit is 1600 by 800, larger than the window both ways, so the picture has room
        // to follow a drag of 50 by 20.
        viewer->zoomBy(2.0, QPointF(400, 300));
        const QRectF before = viewer->imageRect();
        QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(400, 300));
        QTest::mouseMove(viewer, QPoint(450, 320));
        QTest::mouseRelease(viewer, Qt::LeftButton, {}, QPoint(450, 320));
        // A press and release with a move in between must count as a pan and not as the click that
        // closes.
        QCOMPARE(closed.size(), 0);
        QCOMPARE(viewer->imageRect().topLeft(), before.topLeft() + QPointF(50, 20));

        QTest::mouseClick(viewer, Qt::LeftButton, {}, viewer->crossRect().center());
        QCOMPARE(closed.size(), 1);
        QTRY_VERIFY(alive.isNull());
    }

    void theWindowBehindIsBlurredAndDimmed() {
        ImageViewerDialog viewer(_window.get(), withBytes(pngBytes({10, 10})));
        const QImage& backdrop = viewer.backdrop();
        QVERIFY(!backdrop.isNull());
        const int edge = backdrop.width() / 2;
        const int y = backdrop.height() / 2;
        // Two pixels left of the edge a sharp picture would read 0. More than 10 shows that white
        // has bled across, and less than 128 that the spot is still on the dark side.
        const int justLeft = qGray(backdrop.pixel(edge - 2, y));
        QVERIFY2(justLeft > 10 && justLeft < 128, qPrintable(QString::number(justLeft)));
        // Far from the edge both halves keep their pure values. White still reading 255 also shows
        // that the backdrop holds only the blur; the dimming is a separate colour, whose alpha is
        // 0.6 * 255 = 153.
        QCOMPARE(qGray(backdrop.pixel(5, y)), 0);
        QCOMPARE(qGray(backdrop.pixel(backdrop.width() - 5, y)), 255);
        QCOMPARE(qAlpha(ImageViewerDialog::kDimColor), 153); // 60 %
    }

    void anUnusablePictureShowsThePlaceholder_data() {
        QTest::addColumn<Message>("message");
        QTest::newRow("bytes that are no picture") << withBytes("not a picture");
        QTest::newRow("a file address") << withUrl(u"file:///etc/passwd"_qs);
        QTest::newRow("plain http off this machine") << withUrl(u"http://example.com/a.png"_qs);
        QTest::newRow("neither bytes nor address") << Message{};
    }
    void anUnusablePictureShowsThePlaceholder() {
        QFETCH(Message, message);
        // Declared before the viewer so that it outlives it, since the viewer is given its
        // address.
        imageio::ImageService images;
        ImageViewerDialog viewer(_window.get(), message, &images);
        // Checked with no waiting in between: these messages must be turned down while the viewer
        // is being constructed.
        QCOMPARE(viewer.status(), ImageViewerDialog::Status::failed);
        QVERIFY(viewer.imageRect().isNull());
        viewer.zoomBy(2.0, QPointF(1, 1)); // nothing to zoom: no crash
    }

    void aPictureKnownByItsAddressIsFetchedWithinItsLimit_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ready");
        QTest::newRow("a picture") << pngBytes({40, 30}) << 200 << true;
        QTest::newRow("not found") << QByteArray() << 404 << false;
        // One byte past the limit, sent with status 200.
        QTest::newRow("too large")
            << QByteArray(int(ImageViewerDialog::kMaxDownloadBytes) + 1, 'x') << 200 << false;
    }
    void aPictureKnownByItsAddressIsFetchedWithinItsLimit() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, ready);
        FakeBackend backend;
        // The handler refers to the test's locals. They are declared before the backend, so they
        // are still there for as long as it can answer.
        backend.on("GET", u"/picture.png"_qs, [&](const FakeBackend::Request&) {
            return FakeBackend::Response{status, body, {{"Content-Type", "image/png"}}};
        });
        imageio::ImageService images;
        ImageViewerDialog viewer(_window.get(), withUrl(backend.baseUrl() + u"/picture.png"_qs),
                                 &images);
        // Straight after construction the answer is still outstanding, so this state has to be
        // seen before the wait below begins.
        QCOMPARE(viewer.status(), ImageViewerDialog::Status::loading);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.status() != ImageViewerDialog::Status::loading, 10000);
        QCOMPARE(viewer.status() == ImageViewerDialog::Status::ready, ready);
    }
};

QTEST_MAIN(TestImageViewer)
#include "tst_imageviewer.moc"
