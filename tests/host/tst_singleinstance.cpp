// SPDX-License-Identifier: MIT
#include "LaunchArguments.h"
#include "SingleInstance.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <memory>

using namespace kavex;

namespace {

// A key of its own per test, so parallel runs and a Kavex the developer has open never meet.
QString freshKey() {
    return QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The real executable as the second launch, isolated from the user's own settings.
QProcess* launchKavex(const QString& key, const QStringList& arguments, QTemporaryDir& home) {
    // Has no parent: the caller owns it.
    auto* process = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The shared key leads the child to the SingleInstance made by the test and not to another
    // running one.
    environment.insert(QStringLiteral("KAVEX_INSTANCE_KEY"), key);
    // Lets the real application start on a machine without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    process->setProcessEnvironment(environment);
    process->start(QStringLiteral(KAVEX_HOST_BINARY), arguments);
    return process;
}

} // namespace

// The test program plays the running instance: listen() takes the name derived from a key,
// handOff() sends arguments to whoever holds it, and argumentsReceived delivers them through the
// event loop.
class TstSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void aSecondKavexHandsItsLinkToTheRunningOneAndLeaves();
    void withNobodyListeningTheHandOffFailsAndTheNameCanBeTaken();
    void aMalformedOrOversizedMessageIsDroppedAndTheInstanceStaysUsable();
    void launchArgumentsKeepOnlyAppLinksAndKnownOptions();
};

void TstSingleInstance::aSecondKavexHandsItsLinkToTheRunningOneAndLeaves() {
    const QString key = freshKey();
    SingleInstance running(key);
    // Has to succeed before the child is launched, or the child would find nobody to take its
    // link.
    QVERIFY(running.listen());
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);
    QTemporaryDir home;
    const QString link = QStringLiteral("kavex://auth?userId=u-42");
    std::unique_ptr<QProcess> second(launchKavex(key, {link}, home));
    // Waiting runs the event loop, without which the child's message would not be read.
    QVERIFY(received.wait(10000));
    // The list holds the link alone, without the program's name.
    QCOMPARE(received.first().first().toStringList(), QStringList({link}));
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
}

// handOff() returning false is how a launch learns that it is the first. After that listen() takes
// the name, and a second object with the same key is refused without disturbing the holder.
void TstSingleInstance::withNobodyListeningTheHandOffFailsAndTheNameCanBeTaken() {
    const QString key = freshKey();
    SingleInstance first(key);
    QVERIFY(!first.handOff({QStringLiteral("kavex://x")}));
    QVERIFY(first.listen());
    SingleInstance second(key);
    QCOMPARE(second.serverName(), first.serverName());
    QVERIFY(!second.listen()); // one name, one holder
    QVERIFY(first.isListening());
}

void TstSingleInstance::aMalformedOrOversizedMessageIsDroppedAndTheInstanceStaysUsable() {
    const QString key = freshKey();
    SingleInstance running(key);
    QVERIFY(running.listen());
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);
    // The first message is valid JSON but an object, not a list. The second is ten bytes over the
    // limit and has no newline, so it must be dropped for its size without waiting for an end of
    // line.
    for (const QByteArray& junk : {QByteArray("{\"not\":\"a list\"}\n"),
                                   QByteArray(SingleInstance::kMaxMessageBytes + 10, 'x')}) {
        QLocalSocket socket;
        socket.connectToServer(running.serverName());
        QVERIFY(socket.waitForConnected(2000));
        socket.write(junk);
        QVERIFY(socket.waitForBytesWritten(2000));
        // Client and server share this thread, so the wait has to run the event loop for the
        // server to close the connection.
        QVERIFY(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; },
                                5000));
    }
    QCOMPARE(received.count(), 0);
    QStringList many;
    for (int i = 0; i < 100; ++i) {
        many << QStringLiteral("kavex://%1").arg(i);
    }
    // Makes 101 arguments, the last one 5000 characters long.
    many << QString(5000, QLatin1Char('k'));
    // The hand-off blocks, so it runs beside the event loop that serves it.
    SingleInstance client(key);
    // Written by the worker thread and read by this one, hence atomic.
    std::atomic<bool> accepted = false;
    // The lambda refers to locals of this test, so the thread has to finish before they go out of
    // scope; the wait for isFinished() below sees to that.
    std::unique_ptr<QThread> thread(QThread::create([&] { accepted = client.handOff(many); }));
    thread->start();
    QVERIFY(received.wait(5000));
    // The surplus is cut off and the rest delivered, and the sender is still told that its
    // hand-off was accepted.
    QCOMPARE(received.first().first().toStringList().size(), SingleInstance::kMaxArguments);
    QVERIFY(QTest::qWaitFor([&] { return thread->isFinished(); }, 5000));
    QVERIFY(accepted);
}

// The first entry is the program's name. The scheme matches in any case and the link is kept as
// written. The second kavex link is the value of --screenshot-sign-in, so it does not count as a
// link; the https address and --unknown are dropped.
void TstSingleInstance::launchArgumentsKeepOnlyAppLinksAndKnownOptions() {
    const LaunchArguments parsed = LaunchArguments::parse(
        {QStringLiteral("Kavex"), QStringLiteral("KAVEX://auth?userId=1"),
         QStringLiteral("https://example.org"), QStringLiteral("--screenshot"),
         QStringLiteral("/tmp/shots"), QStringLiteral("--screenshot-sign-in"),
         QStringLiteral("kavex://auth?userId=2"), QStringLiteral("--report-first-frame"),
         QStringLiteral("--unknown")});
    QCOMPARE(parsed.links, QStringList({"KAVEX://auth?userId=1"}));
    QCOMPARE(parsed.screenshotDirectory, QStringLiteral("/tmp/shots"));
    QCOMPARE(parsed.screenshotSignIn, QStringLiteral("kavex://auth?userId=2"));
    QVERIFY(parsed.reportFirstFrame);
    QVERIFY(!parsed.installDesktopEntry);
    // An option at the end of the line has no value to take, and the directory stays empty.
    QVERIFY(LaunchArguments::parse({QStringLiteral("Kavex"), QStringLiteral("--screenshot")})
                .screenshotDirectory.isEmpty());
}

QTEST_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
