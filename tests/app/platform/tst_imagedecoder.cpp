// SPDX-License-Identifier: MIT
#include "platform/imageio/ImageDecoder.h"
#include "support/EncodedImage.h"

#include <QBuffer>
#include <QTest>
#include <QtEndian>

using namespace kavex::imageio;

namespace {

// Gives decodeImage real pictures, forged headers and cut-off data, and checks the resulting size
// and format or the reason for refusal. The pictures are encoded on the spot; pngClaiming then
// rewrites the sides in a PNG header and uses crc32 to make the checksum match again. Formats and
// errors pass through the data tables as int and are cast back for comparison.
QByteArray encoded(QSize size, const char* format) {
    return kavex::test::encodedImage(size, format, Qt::blue);
}

// Computes the checksum PNG uses, bit by bit and without a table. When the low bit is 1, 0u - 1u
// gives all ones and the polynomial is mixed in; when it is 0, the mask is 0 and the step is a
// plain shift.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        // The cast keeps a byte above 0x7f from being sign-extended, which would change the upper
        // bits where char is signed.
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// A small PNG whose header claims other sides: the bounds must hold before pixels are made.
QByteArray pngClaiming(quint32 width, quint32 height) {
    QByteArray bytes = encoded({4, 4}, "PNG");
    // Signature (8), chunk length (4), "IHDR" (4), then width and height.
    qToBigEndian(width, bytes.data() + 16);
    qToBigEndian(height, bytes.data() + 20);
    // The checksum covers the chunk type and its 13 data bytes, but not the length: 17 bytes from
    // offset 12, with the result stored at 29. It has to be computed after both sides are written,
    // or the header would be rejected as damaged before its size is looked at.
    const quint32 crc = crc32(bytes.mid(12, 4 + 13));
    qToBigEndian(crc, bytes.data() + 12 + 4 + 13);
    return bytes;
}

} // namespace

class TestImageDecoder : public QObject {
    Q_OBJECT

private slots:
    void theThreeFormatsDecode_data() {
        QTest::addColumn<QByteArray>("writer");
        QTest::addColumn<int>("format");
        QTest::newRow("png") << QByteArray("PNG") << int(ImageFormat::png);
        QTest::newRow("jpeg") << QByteArray("JPEG") << int(ImageFormat::jpeg);
        QTest::newRow("webp") << QByteArray("WEBP") << int(ImageFormat::webp);
    }
    void theThreeFormatsDecode() {
        QFETCH(QByteArray, writer);
        QFETCH(int, format);
        const QByteArray bytes = encoded({30, 20}, writer.constData());
        // Without the plugin for a format the encoder yields no bytes; this tells a gap in the
        // setup apart from a decoding error.
        QVERIFY2(!bytes.isEmpty(), "no writer for the format is installed");
        const DecodedImage decoded = decodeImage(bytes);
        QVERIFY2(decoded.ok(), qPrintable(describe(decoded.error)));
        QCOMPARE(decoded.image.size(), QSize(30, 20));
        QCOMPARE(int(*decoded.format), format);
    }

    void aPictureIsScaledDownToTheSideItMustFit() {
        // The longer side decides: 400 must become 200, so both sides are halved and 100 becomes
        // 50. The 40 by 10 picture already fits and is not enlarged.
        const DecodedImage decoded = decodeImage(encoded({400, 100}, "PNG"), 200);
        QVERIFY(decoded.ok());
        QCOMPARE(decoded.image.size(), QSize(200, 50));
        QCOMPARE(decodeImage(encoded({40, 10}, "PNG"), 200).image.size(), QSize(40, 10));
    }

    void whatIsOutsideTheBoundsIsRefusedWithItsReason_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("error");
        QByteArray tooLarge = encoded({4, 4}, "PNG");
        // Pads a valid PNG with zeros to exactly one byte over the limit, so nothing but its
        // length can be the reason for refusal.
        tooLarge.append(QByteArray(kMaxImageBytes - tooLarge.size() + 1, '\0'));
        QTest::newRow("nothing") << QByteArray() << int(DecodeError::empty);
        QTest::newRow("too many bytes") << tooLarge << int(DecodeError::tooManyBytes);
        QTest::newRow("text") << QByteArray("not a picture") << int(DecodeError::unknownFormat);
        // The length is given because the data contains zero bytes, where a plain C string would
        // end.
        QTest::newRow("gif") << QByteArray("GIF89a\x04\x00\x04\x00\x80\x00\x00", 13)
                             << int(DecodeError::unknownFormat);
        QTest::newRow("bmp") << encoded({4, 4}, "BMP") << int(DecodeError::unknownFormat);
        // One over the longest side is refused even at a height of 1, and with the same error as
        // too large an area.
        QTest::newRow("a side too long")
            << pngClaiming(kMaxImageSide + 1, 1) << int(DecodeError::tooManyPixels);
        QTest::newRow("too many pixels")
            << pngClaiming(10000, 10000) << int(DecodeError::tooManyPixels);
        // The signature and header chunk take 33 bytes, so 40 bytes leave a readable size but no
        // complete picture data.
        QTest::newRow("a cut-off png")
            << encoded({64, 64}, "PNG").left(40) << int(DecodeError::broken);
        QTest::newRow("a png signature alone")
            << QByteArray("\x89PNG\r\n\x1a\n", 8) << int(DecodeError::broken);
    }
    void whatIsOutsideTheBoundsIsRefusedWithItsReason() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, error);
        const DecodedImage decoded = decodeImage(bytes, 100);
        QCOMPARE(int(decoded.error), error);
        QVERIFY(decoded.image.isNull());
        QVERIFY(!describe(decoded.error).isEmpty());
    }

    void theBoundsAreInclusive() {
        // The header claims the full width but the pixels are those of a 4 by 4 picture, so
        // decoding may still fail for another reason. The test rules out the size error alone.
        const DecodedImage decoded = decodeImage(pngClaiming(kMaxImageSide, 1), 100);
        QVERIFY(decoded.error != DecodeError::tooManyPixels);
    }
};

QTEST_MAIN(TestImageDecoder)
#include "tst_imagedecoder.moc"
