// SPDX-License-Identifier: MIT
#include "platform/imageio/ImageService.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/page/chat/UserMessage.h"
#include "support/EncodedImage.h"
#include "support/FakeBackend.h"

#include <QBuffer>
#include <QTest>

using namespace kavex;
using namespace kavex::test;

namespace {

// The bytes are a real PNG, so the test goes through decoding, and the size tells the picture
// apart from anything drawn in its place.
QByteArray pngBytes(QSize size) {
    return encodedImage(size, "PNG", Qt::red);
}

// Only the address varies. The entry has to be the user's own, because both tests reach it by
// casting the list item to UserMessage.
Message question(const QString& imageUrl) {
    Message message;
    message.id = QStringLiteral("u1");
    message.message = QStringLiteral("Что это?");
    message.fromUser = true;
    message.imageUrl = imageUrl;
    return message;
}

} // namespace

// The conversation asks the image service for a picture known by its address and paints
// what it gets; a refused address keeps the placeholder.
class TestMessagePictures : public QObject {
    Q_OBJECT

private slots:
    void aPictureFromThisMachineIsFetchedAndShown() {
        FakeBackend backend;
        backend.on("GET", u"/a.png"_qs, [&](const FakeBackend::Request&) {
            return FakeBackend::Response{200, pngBytes({40, 20}), {}};
        });
        // Declared before the list, which keeps a pointer to it, so the list is destroyed first.
        imageio::ImageService images;
        MessageListView list;
        list.setImageService(&images);
        list.resize(600, 400);
        list.show();
        list.setEntries({question(backend.baseUrl() + u"/a.png"_qs)}, false, true);
        auto* bubble = dynamic_cast<UserMessage*>(list.item(0));
        QVERIFY(bubble != nullptr);
        // The download finishes in the event loop, so the size is polled for up to 10 seconds. 40
        // by 20 is the size of the served picture.
        QTRY_COMPARE_WITH_TIMEOUT(bubble->image().size(), QSize(40, 20), 10000);
        // Laying out and painting the bubble while it waits must not start the same download
        // again.
        QCOMPARE(images.downloadsStarted(), 1);
    }

    void aRefusedAddressIsNotFetched_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("plain http off this machine") << u"http://example.com/a.png"_qs;
        QTest::newRow("a file") << u"file:///etc/passwd"_qs;
        QTest::newRow("ftp") << u"ftp://example.com/a.png"_qs;
    }
    void aRefusedAddressIsNotFetched() {
        QFETCH(QString, url);
        imageio::ImageService images;
        MessageListView list;
        list.setImageService(&images);
        list.resize(600, 400);
        list.show();
        list.setEntries({question(url)}, false, true);
        // Gives a download that was put off to the event loop the chance to start, so the zero
        // below is not merely read too early.
        QCoreApplication::processEvents();
        QCOMPARE(images.downloadsStarted(), 0);
        auto* bubble = dynamic_cast<UserMessage*>(list.item(0));
        QVERIFY(bubble != nullptr);
        QVERIFY(bubble->image().isNull());
    }
};

QTEST_MAIN(TestMessagePictures)
#include "tst_messagepictures.moc"
