// SPDX-License-Identifier: MIT
#include "socketio/EpollEventDispatcher.h"

#include <QMetaObject>
#include <QMutex>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

using sio::EpollEventDispatcher;

namespace {

// A thread running its loop on the dispatcher, and an object living there to run work on.
struct EpollThread {
    QThread thread;
    // Made without a parent, because Qt does not move an object that has one to another thread.
    QObject* home = new QObject;

    // The dispatcher must be set before the thread starts, as a running thread already has one.
    // QThread takes ownership of it, hence the release.
    EpollThread() {
        auto dispatcher = std::make_unique<EpollEventDispatcher>();
        Q_ASSERT(dispatcher->isValid());
        thread.setEventDispatcher(dispatcher.release());
        home->moveToThread(&thread);
        thread.start();
    }
    // The home object is deleted on its own thread, since the timers and sockets that are its
    // children must be stopped there. The blocking call makes sure this is done before the loop is
    // told to quit, and the wait is needed because a QThread must not be destroyed while it runs.
    ~EpollThread() {
        QMetaObject::invokeMethod(
            home, [this] { delete home; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    // Runs the work on the thread and waits for it.
    template <typename Work>
    void run(Work work) {
        // As the caller is held until the work is done, the work may capture the caller's locals
        // by reference. Called from the loop's own thread this would deadlock.
        QMetaObject::invokeMethod(home, work, Qt::BlockingQueuedConnection);
    }
};

} // namespace

// Each test starts an EpollThread, sets up work on its loop with run, and watches the outcome from
// the main thread. Whatever both threads touch at the same time is atomic or under a mutex.
class TestEpollEventDispatcher : public QObject {
    Q_OBJECT

private slots:
    void aThreadRunsOnIt() {
        EpollThread loop;
        bool ours = false;
        loop.run([&] {
            // The cast gives null for another kind of dispatcher, which turns into false.
            ours = qobject_cast<EpollEventDispatcher*>(QThread::currentThread()->eventDispatcher());
        });
        QVERIFY(ours);
    }

    // Posted from another thread, a call wakes the loop out of its wait.
    void aCallFromAnotherThreadWakesIt() {
        EpollThread loop;
        QAtomicInt calls = 0;
        for (int i = 0; i < 100; ++i) {
            QMetaObject::invokeMethod(
                loop.home, [&calls] { ++calls; }, Qt::QueuedConnection);
            // Ten short pauses let the loop run dry and go back to its wait, so calls reach it
            // both asleep and busy.
            if (i % 10 == 0) {
                QTest::qWait(2);
            }
        }
        QTRY_COMPARE(calls.loadRelaxed(), 100);
    }

    // Timers fire in the order they are due, a repeating one keeps firing until stopped from
    // its own event, and a timer stopped before its time never fires.
    void timersFireInOrderAndStopWhenStopped() {
        EpollThread loop;
        QStringList fired;
        QMutex lock;
        // Runs on the loop's thread while the test reads the list from its own, so both sides take
        // the lock.
        const auto note = [&](const QString& what) {
            const QMutexLocker locked(&lock);
            fired << what;
        };
        QTimer* cancelled = nullptr;
        QTimer* repeating = nullptr;
        int repeats = 0;
        // All timers are started in one piece of work, so their delays count from nearly the same
        // moment and the order of firing can be foretold. They are started out of order on
        // purpose.
        loop.run([&] {
            QTimer::singleShot(60, loop.home, [&] { note(QStringLiteral("60")); });
            QTimer::singleShot(20, loop.home, [&] { note(QStringLiteral("20")); });
            QTimer::singleShot(0, loop.home, [&] { note(QStringLiteral("0")); });
            QTimer::singleShot(40, loop.home, [&] { note(QStringLiteral("40")); });
            cancelled = new QTimer(loop.home);
            cancelled->setSingleShot(true);
            QObject::connect(cancelled, &QTimer::timeout, [&] { note(QStringLiteral("never")); });
            cancelled->start(30);
            repeating = new QTimer(loop.home);
            QObject::connect(repeating, &QTimer::timeout, [&] {
                // The third firing is due at about 15 ms, which places "repeated" between "0" and
                // "20".
                if (++repeats == 3) {
                    repeating->stop();
                    note(QStringLiteral("repeated"));
                }
            });
            repeating->start(5);
        });
        // A QTimer may only be stopped from the thread it lives in, so this goes through run as
        // well.
        loop.run([&] {
            QVERIFY(cancelled->isActive());
            QVERIFY(cancelled->remainingTime() <= 30);
            cancelled->stop();
        });
        // Five entries are due: four single shots and one from the repeating timer.
        QTRY_COMPARE_WITH_TIMEOUT(
            [&] {
                const QMutexLocker locked(&lock);
                return fired.size();
            }(),
            5, 5000);
        // Time for a timer that should be silent to show itself: the cancelled one, or a fourth
        // repeat.
        QTest::qWait(50);
        const QMutexLocker locked(&lock);
        QCOMPARE(fired,
                 (QStringList{QStringLiteral("0"), QStringLiteral("repeated"), QStringLiteral("20"),
                              QStringLiteral("40"), QStringLiteral("60")}));
        QCOMPARE(repeats, 3);
    }

    // A socket served by the loop reads what comes, writes back, and sees its peer leave.
    void socketsAreReadWrittenAndSeenToClose() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        EpollThread loop;
        QByteArray echoed;
        QAtomicInt closed = 0;
        loop.run([&] {
            // As a child of the home object, the socket is deleted on the loop's thread together
            // with it. Only this end runs on the dispatcher; the server and the peer use the
            // test's own loop.
            auto* socket = new QTcpSocket(loop.home);
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [socket] { socket->write(socket->readAll().toUpper()); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [&closed] { ++closed; });
            socket->connectToHost(QHostAddress::LocalHost, server.serverPort());
        });
        QTRY_VERIFY(server.hasPendingConnections());
        std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
        const QByteArray sent(200000, 'k');
        peer->write(sent);
        // The expression is evaluated again on each retry and appends what has come since. That is
        // sound because readAll hands out each byte once.
        QTRY_COMPARE_WITH_TIMEOUT(
            [&] {
                echoed += peer->readAll();
                return echoed.size();
            }(),
            sent.size(), 10000);
        QCOMPARE(echoed, QByteArray(sent.size(), 'K'));
        peer->close();
        QTRY_COMPARE(closed.loadRelaxed(), 1);
    }
};

QTEST_GUILESS_MAIN(TestEpollEventDispatcher)
#include "tst_epolleventdispatcher.moc"
