// SPDX-License-Identifier: MIT
#include "platform/imageio/ImageService.h"
#include "platform/imageio/ImageUrlRule.h"
#include "support/EncodedImage.h"
#include "support/FakeBackend.h"

#include <QBuffer>
#include <QTest>

#include <memory>
#include <optional>

using namespace kavex;
using namespace kavex::imageio;
using namespace kavex::test;

namespace {

// Checks which image addresses may be asked for, how a fetch ends for good, missing, empty and
// oversized answers, and what a load makes of the bytes. Apart from the address checks, the tests
// register a handler on a FakeBackend, point an ImageService at its base URL and let the event
// loop run until the callback has filled a local. Handlers and callbacks capture those locals by
// reference, so the locals have to outlive the exchange. Each test makes its own service, and the
// counters of service and backend tell a cached or shared answer from a second download.
QByteArray pngBytes(QSize size) {
    return encodedImage(size, "PNG", Qt::green);
}

using Fetched = ImageService::Fetched;
using FetchError = ImageService::FetchError;

// Fetches and waits for the answer.
Fetched fetchNow(ImageService& images, const QUrl& url) {
    // Has to live until the wait below is over: once a receiver is destroyed, its callback is no
    // longer called.
    QObject receiver;
    std::optional<Fetched> result;
    images.fetch(url, &receiver, [&](const Fetched& fetched) { result = fetched; });
    // On failure the macro leaves the enclosing function with a bare return, which does not
    // compile in one that returns a Fetched. The lambda gives it a void function to leave.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000); }();
    return result.value_or(Fetched{{}, FetchError::failed});
}

} // namespace

class TestImageService : public QObject {
    Q_OBJECT

private slots:
    // Over plain http the host decides: loopback addresses and localhost in either letter case
    // pass, other hosts do not. Over https the host may be anywhere, but there must be one.
    void plainHttpGoesOnlyToThisMachine_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << u"https://example.com/a.png"_qs << true;
        QTest::newRow("https to an address") << u"https://203.0.113.5/a.png"_qs << true;
        QTest::newRow("http to 127.0.0.1") << u"http://127.0.0.1:8080/a.png"_qs << true;
        QTest::newRow("http to 127.2.3.4") << u"http://127.2.3.4/a.png"_qs << true;
        QTest::newRow("http to ::1") << u"http://[::1]:8080/a.png"_qs << true;
        QTest::newRow("http to localhost") << u"http://localhost/a.png"_qs << true;
        QTest::newRow("http to LOCALHOST") << u"http://LOCALHOST/a.png"_qs << true;
        QTest::newRow("http elsewhere") << u"http://example.com/a.png"_qs << false;
        QTest::newRow("http to a private address") << u"http://192.168.1.2/a.png"_qs << false;
        // This host and the next begin with an accepted name but belong to another domain, so
        // comparing prefixes would let them through.
        QTest::newRow("http to a look-alike host") << u"http://localhost.example.com/a"_qs << false;
        QTest::newRow("http to 127.0.0.1 as a subdomain")
            << u"http://127.0.0.1.evil.com/a"_qs << false;
        QTest::newRow("file") << u"file:///etc/passwd"_qs << false;
        QTest::newRow("ftp") << u"ftp://example.com/a.png"_qs << false;
        QTest::newRow("data") << u"data:image/png;base64,AAAA"_qs << false;
        QTest::newRow("https without a host") << u"https:///a.png"_qs << false;
        QTest::newRow("relative") << u"/a.png"_qs << false;
    }
    void plainHttpGoesOnlyToThisMachine() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedImageUrl(QUrl(url)), allowed);
    }

    // A refusal travels the same way as an answer: nothing is set when fetch() returns, the error
    // comes later from the event loop, and the download counter stays at 0.
    void aRefusedAddressIsNeverAskedFor() {
        ImageService images;
        QObject receiver;
        std::optional<Fetched> result;
        images.fetch(QUrl(u"http://example.com/a.png"_qs), &receiver,
                     [&](const Fetched& fetched) { result = fetched; });
        QVERIFY(!result); // never from inside the call
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->error, FetchError::refusedAddress);
        QCOMPARE(images.downloadsStarted(), 0);
    }

    void aFetchKeepsToItsLimits_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("error");
        QTest::newRow("a picture") << pngBytes({8, 8}) << 200 << int(FetchError::none);
        QTest::newRow("not found") << QByteArray("gone") << 404 << int(FetchError::failed);
        QTest::newRow("an empty body") << QByteArray() << 200 << int(FetchError::failed);
        // One byte over the limit is the smallest body that must be refused; the next row, with
        // exactly kMaxFetchBytes, must still pass.
        QTest::newRow("too many bytes") << QByteArray(int(ImageService::kMaxFetchBytes) + 1, 'x')
                                        << 200 << int(FetchError::tooManyBytes);
        // A run of x is no picture, yet the fetch succeeds: bytes are not decoded until a load
        // asks for it.
        QTest::newRow("just within the limit")
            << QByteArray(int(ImageService::kMaxFetchBytes), 'x') << 200 << int(FetchError::none);
    }
    void aFetchKeepsToItsLimits() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, error);
        FakeBackend backend;
        backend.on("GET", u"/a.png"_qs, [&](const FakeBackend::Request&) {
            return FakeBackend::Response{status, body, {{"Content-Type", "image/png"}}};
        });
        ImageService images;
        const QUrl url(backend.baseUrl() + u"/a.png"_qs);
        const Fetched fetched = fetchNow(images, url);
        QCOMPARE(int(fetched.error), error);
        // A failed fetch hands over no bytes, not even those that arrived: the 404 row must not
        // show its "gone" here.
        QCOMPARE(fetched.bytes, fetched.ok() ? body : QByteArray());
        QCOMPARE(images.isCached(url), fetched.ok());
    }

    void aFetchedPictureIsServedFromTheCache() {
        FakeBackend backend;
        const QByteArray picture = pngBytes({8, 8});
        backend.on("GET", u"/a.png"_qs, [&](const FakeBackend::Request&) {
            return FakeBackend::Response{200, picture, {{"Content-Type", "image/png"}}};
        });
        ImageService images;
        const QUrl url(backend.baseUrl() + u"/a.png"_qs);
        QCOMPARE(fetchNow(images, url).bytes, picture);
        // fetchNow() has waited for the first answer, so this call starts with the picture already
        // kept.
        QCOMPARE(fetchNow(images, url).bytes, picture);
        QCOMPARE(backend.requests.size(), 1);
        QCOMPARE(images.downloadsStarted(), 1);
    }

    void askingTwiceAtOnceDownloadsOnce() {
        FakeBackend backend;
        const QByteArray picture = pngBytes({8, 8});
        backend.on("GET", u"/a.png"_qs, [&](const FakeBackend::Request&) {
            return FakeBackend::Response{200, picture, {{"Content-Type", "image/png"}}};
        });
        ImageService images;
        const QUrl url(backend.baseUrl() + u"/a.png"_qs);
        QObject first;
        QObject second;
        int answers = 0;
        // A good answer adds 1 and a bad one 100, so one number tells both count and outcome: two
        // good answers give 2, one good and one bad give 101.
        const auto count = [&](const Fetched& fetched) { answers += fetched.ok() ? 1 : 100; };
        // The event loop does not turn between the two calls, so the second meets a download still
        // under way, not a cached picture.
        images.fetch(url, &first, count);
        images.fetch(url, &second, count);
        QTRY_COMPARE(answers, 2);
        QCOMPARE(images.downloadsStarted(), 1);
    }

    void aReceiverThatIsGoneHearsNothingAndItsDownloadIsDropped() {
        FakeBackend backend;
        backend.on("GET", u"/slow.png"_qs, [&](const FakeBackend::Request&) {
            return FakeBackend::Response{200, pngBytes({8, 8}), {}, 2000};
        });
        ImageService images;
        const QUrl url(backend.baseUrl() + u"/slow.png"_qs);
        bool called = false;
        // Held by pointer so that it can be destroyed in the middle of the download.
        auto receiver = std::make_unique<QObject>();
        images.fetch(url, receiver.get(), [&](const Fetched&) { called = true; });
        // Waits until the backend has the request; otherwise the receiver could go before there
        // was a download to drop.
        QTRY_COMPARE(backend.requests.size(), 1);
        receiver.reset();
        // Read before the event loop turns again: the download must be dropped as part of the
        // receiver's destruction.
        QCOMPARE(images.downloadsInFlight(), 0);
        QCoreApplication::processEvents();
        QVERIFY(!called);
        QVERIFY(!images.isCached(url));
    }

    void aRedirectMeetsTheSameRule() {
        FakeBackend backend;
        backend.on("GET", u"/moved.png"_qs, [&](const FakeBackend::Request&) {
            return FakeBackend::Response{302, {}, {{"Location", "http://example.com/a.png"}}};
        });
        ImageService images;
        // The first address is on this machine and allowed; only the redirect's target breaks the
        // rule, so the refusal has to come from checking that second address.
        const Fetched fetched = fetchNow(images, QUrl(backend.baseUrl() + u"/moved.png"_qs));
        QCOMPARE(fetched.error, FetchError::refusedAddress);
    }

    void aLoadDecodesWithinTheBounds_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("decodeError");
        // The bound passed to load() is 200: a width of 400 is halved to fit, and the height
        // follows from 100 to 50.
        QTest::newRow("scaled to fit")
            << pngBytes({400, 100}) << QSize(200, 50) << int(DecodeError::none);
        // The download itself goes well, so fetchError stays none and only decodeError tells of
        // the failure; the image is left null, with a size of 0 by 0.
        QTest::newRow("no picture")
            << QByteArray("<html>") << QSize(0, 0) << int(DecodeError::unknownFormat);
    }
    void aLoadDecodesWithinTheBounds() {
        QFETCH(QByteArray, body);
        QFETCH(QSize, size);
        QFETCH(int, decodeError);
        FakeBackend backend;
        backend.on("GET", u"/a.png"_qs, [&](const FakeBackend::Request&) {
            return FakeBackend::Response{200, body, {}};
        });
        ImageService images;
        QObject receiver;
        std::optional<ImageService::Loaded> loaded;
        images.load(QUrl(backend.baseUrl() + u"/a.png"_qs), 200, &receiver,
                    [&](const ImageService::Loaded& result) { loaded = result; });
        QTRY_VERIFY_WITH_TIMEOUT(loaded.has_value(), 10000);
        QCOMPARE(loaded->image.size(), size);
        QCOMPARE(int(loaded->decodeError), decodeError);
        QCOMPARE(loaded->fetchError, FetchError::none);
    }
};

QTEST_MAIN(TestImageService)
#include "tst_imageservice.moc"
