// SPDX-License-Identifier: MIT
// kavex-cli export against a real kavex-server child: a chat asked with a picture is
// written as Markdown with the picture saved beside the file, or to stdout with its address.
#include "support/EncodedImage.h"
#include "support/ServerProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Asks one question with a picture through kavex-cli and exports the resulting chat in several
// ways. initTestCase starts the server, sends the question and keeps the chat id from the CLI's
// output; the tests then read that chat without changing it. Each call of cli() is a separate
// child, and what the calls share is the server and one home folder.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class TestKavexCliExport : public QObject {
    Q_OBJECT

    kavex::test::ServerProcess _server;
    // One home for the whole program, so the chat is exported with the same stored settings it was
    // asked with.
    QTemporaryDir _home;
    // Set by initTestCase; the tests depend on it.
    QString _chatId;
    // Kept in memory as the reference: the exported file must match these bytes exactly, so a
    // picture that was encoded anew would fail.
    QByteArray _picture = kavex::test::encodedImage({6, 4}, "PNG", Qt::red);

    // The server is a process of its own, so blocking in waitForFinished() is fine here and no
    // event loop has to run. A child that does not start or finish gives an empty Run, whose exit
    // code -1 fails the callers' comparisons.
    Run cli(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"KAVEX_SETTINGS", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(u"KAVEX_BASE_URL"_qs, _server.origin());
        env.insert(u"HOME"_qs, _home.path());
        env.insert(u"XDG_CONFIG_HOME"_qs, _home.filePath(u".config"_qs));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(KAVEX_CLI_PATH), arguments);
        if (!process.waitForStarted(5000) || !process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished(2000);
            return {};
        }
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

private slots:
    void initTestCase() {
        // Must come before the first cli(), which takes the backend address from the running
        // server.
        QVERIFY(_server.start(QStringLiteral(KAVEX_SERVER_BINARY), 0));
        const QString picture = _home.filePath(u"кот.png"_qs);
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(_picture);
        file.close();
        const Run asked = cli({u"ask"_qs, u"--image"_qs, picture, u"Что на картинке?"_qs});
        QCOMPARE(asked.exitCode, 0);
        // The id is the run of non-blank characters after "chat: ". The pattern is tied to the end
        // of the output, so similar words inside the answer are not taken for it.
        const QRegularExpressionMatch chat =
            QRegularExpression(u"chat: (\\S+)\\s*$"_qs).match(asked.out);
        QVERIFY2(chat.hasMatch(), qPrintable(asked.out + asked.err));
        _chatId = chat.captured(1);
    }

    void cleanupTestCase() { _server.stop(); }

    // The picture's name comes from the document's: экспорт.md gives экспорт-1.png in the same
    // folder.
    void theOutputFileGetsThePictureBesideIt() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"экспорт.md"_qs);
        const Run run = cli({u"export"_qs, _chatId, u"--output"_qs, path});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString document = QString::fromUtf8(file.readAll());
        QVERIFY2(document.startsWith(u"# "_qs), qPrintable(document));
        // The link is a bare file name, so the two files can be moved together. The line with a
        // lone ">" keeps question and picture in one quote, as separate paragraphs.
        QVERIFY2(document.contains(u"\n> Что на картинке?\n>\n> ![](экспорт-1.png)\n\n"_qs),
                 qPrintable(document));
        QFile saved(dir.filePath(u"экспорт-1.png"_qs));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), _picture);
    }

    // Without --output there is no folder to put a picture in, so the link has to carry the
    // server's full address.
    void stdoutLinksThePictureByItsBackendAddress() {
        const Run run = cli({u"export"_qs, _chatId});
        QCOMPARE(run.exitCode, 0);
        const QRegularExpressionMatch link =
            QRegularExpression(u"> !\\[\\]\\((\\S+)\\)\n"_qs).match(run.out);
        QVERIFY2(link.hasMatch(), qPrintable(run.out));
        QVERIFY(link.captured(1).startsWith(_server.origin() + u"/images/"_qs));
        // The uploaded кот.png lies in this folder as well, but it does not match *-1.png.
        QVERIFY(QDir(_home.path()).entryList({u"*-1.png"_qs}).isEmpty());
    }

    void failuresEndWithOneLineOnStderr_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown chat")
            << QStringList{u"export"_qs, u"0123456789abcdef0123456789abcdef"_qs} << 1
            << u"no chat with id 0123456789abcdef0123456789abcdef"_qs;
        // CHAT is a placeholder for the real id. With an existing chat, the failure can come only
        // from the folder.
        QTest::newRow("missing folder")
            << QStringList{u"export"_qs, u"CHAT"_qs, u"--output"_qs, u"/nonexistent-kavex/x.md"_qs}
            << 1 << u"cannot write /nonexistent-kavex/x.md: no such folder"_qs;
        QTest::newRow("no chat id") << QStringList{u"export"_qs} << 2
                                    << u"wrong arguments (see: kavex-cli export --help)"_qs;
    }
    void failuresEndWithOneLineOnStderr() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        // Puts the id into the row that holds CHAT; the other rows pass through unchanged.
        arguments.replaceInStrings(u"CHAT"_qs, _chatId);
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // Compares the whole of stderr, so the prefix, the single line and the final newline are
        // all checked.
        QCOMPARE(run.err, u"kavex-cli: "_qs + error + u'\n');
        QVERIFY(run.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKavexCliExport)
#include "tst_kavexcli_export.moc"
