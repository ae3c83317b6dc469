// SPDX-License-Identifier: MIT
#include "DesktopEntry.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace kavex;

namespace {

// Checks that installIcons() writes the logo into a data folder at six sizes. It answers with an
// empty string on success and with an error text when the folder cannot be made or the logo is
// null.
QImage logo() {
    QImage image(512, 512, QImage::Format_ARGB32);
    image.fill(QColor(0xFF553E));
    return image;
}

} // namespace

class TstDesktopEntry : public QObject {
    Q_OBJECT

private slots:
    void theIconTheEntryNamesIsInstalledInEveryHicolorSize_data() {
        QTest::addColumn<int>("size");
        for (const int size : {16, 32, 48, 128, 256, 512}) {
            QTest::addRow("%dx%d", size, size) << size;
        }
    }
    void theIconTheEntryNamesIsInstalledInEveryHicolorSize() {
        QFETCH(int, size);
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QCOMPARE(installIcons(data.path(), logo()), QString());
        // arg() replaces both %1 marks, so 16 gives icons/hicolor/16x16/apps/kavex.png.
        const QImage icon(
            data.filePath(QStringLiteral("icons/hicolor/%1x%1/apps/kavex.png").arg(size)));
        // QImage is null when the file is missing or unreadable, so this covers both.
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.size(), QSize(size, size));
    }

    void anUnwritableFolderIsReportedNotIgnored() {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        // A file in the way stops the folder from being made even for root, whom plain permissions
        // would not stop.
        QFile blocker(data.filePath(QStringLiteral("icons")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        QVERIFY(!installIcons(data.path(), logo()).isEmpty());
    }

    void aMissingLogoIsReported() {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QVERIFY(!installIcons(data.path(), QImage()).isEmpty());
    }
};

QTEST_MAIN(TstDesktopEntry)
#include "tst_desktopentry.moc"
