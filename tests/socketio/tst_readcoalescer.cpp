// SPDX-License-Identifier: MIT
#include "socketio/ReadCoalescer.h"

#include <QDeadlineTimer>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

#include <memory>

using sio::ReadCoalescer;

namespace {

// Turns the event loop until done() holds, for at most five seconds.
template <typename Done>
bool turnUntil(Done done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
    }
    return done();
}

// A plain WebSocket pair on loopback through QtHttpServer, as the Socket.IO server gets it.
struct SocketPair {
    QHttpServer http;
    QWebSocket client;
    std::unique_ptr<QWebSocket> server;

    SocketPair() {
        http.route(QStringLiteral("/ws/"),
                   [](const QHttpServerRequest&, QHttpServerResponder&&) {});
        QObject::connect(&http, &QHttpServer::newWebSocketConnection,
                         [this] { server = http.nextPendingWebSocketConnection(); });
        const quint16 port = http.listen(QHostAddress::LocalHost, 0);
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/").arg(port)));
    }
    [[nodiscard]] bool open() {
        return turnUntil(
            [this] { return server && client.state() == QAbstractSocket::ConnectedState; });
    }
};

// Has the coalescer watch the pair's server side, counting every text message delivered.
void countMessages(SocketPair& pair, ReadCoalescer& coalescer, int& received) {
    coalescer.attach(pair.server.get(), &pair.http);
    QObject::connect(pair.server.get(), &QWebSocket::textMessageReceived, &coalescer,
                     [&coalescer, &received](const QString&) {
                         coalescer.countMessage();
                         ++received;
                     });
}

} // namespace

class TestReadCoalescer : public QObject {
    Q_OBJECT

private slots:
    void findsTheTcpSocketOnBothSides() {
        SocketPair pair;
        QVERIFY(pair.open());
        QAbstractSocket* clientSide = ReadCoalescer::transportOf(pair.client, nullptr);
        QVERIFY(clientSide != nullptr);
        QCOMPARE(clientSide->localPort(), pair.client.localPort());
        // The server's TCP socket stays under the HTTP server's listener.
        QCOMPARE(ReadCoalescer::transportOf(*pair.server, nullptr), nullptr);
        QAbstractSocket* serverSide = ReadCoalescer::transportOf(*pair.server, &pair.http);
        QVERIFY(serverSide != nullptr);
        QCOMPARE(serverSide->peerPort(), pair.client.localPort());
        QVERIFY(serverSide->socketDescriptor() >= 0);
    }

    // A peer that writes one small frame at a time, as fast as they are taken: the reads get
    // held back, and every message still arrives, in order, the last one included.
    void denseSmallFramesAreHeldAndAllArrive() {
        SocketPair pair;
        QVERIFY(pair.open());
        ReadCoalescer coalescer;
        coalescer.attach(pair.server.get(), &pair.http);
        QStringList received;
        connect(pair.server.get(), &QWebSocket::textMessageReceived, &coalescer,
                [&](const QString& message) {
                    coalescer.countMessage();
                    received << message;
                });
        constexpr int kMessages = 200;
        bool held = false;
        for (int i = 0; i < kMessages; ++i) {
            pair.client.sendTextMessage(QString::number(i));
            pair.client.flush();
            QVERIFY(turnUntil([&] { return received.size() == i + 1; }));
            QCoreApplication::sendPostedEvents(&coalescer);
            held = held || coalescer.isHolding();
        }
        QVERIFY(held);
        for (int i = 0; i < kMessages; ++i) {
            QCOMPARE(received[i], QString::number(i));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!coalescer.isHolding(), 1000);
    }

    void sparseMessagesAreNeverHeld() {
        SocketPair pair;
        QVERIFY(pair.open());
        ReadCoalescer coalescer;
        int received = 0;
        countMessages(pair, coalescer, received);
        for (int i = 0; i < 5; ++i) {
            pair.client.sendTextMessage(QStringLiteral("x"));
            QTRY_COMPARE_WITH_TIMEOUT(received, i + 1, 5000);
            QCoreApplication::sendPostedEvents(&coalescer);
            QVERIFY(!coalescer.isHolding());
            QTest::qWait(5); // far apart, as fragments of an answer are
        }
    }

    // A side that answers what it reads is in a conversation: the peer waits for the reply
    // before it writes again, so holding its next message would only stall both.
    void aSideThatAnswersIsNeverHeld() {
        SocketPair pair;
        QVERIFY(pair.open());
        ReadCoalescer coalescer;
        coalescer.attach(pair.server.get(), &pair.http);
        int received = 0;
        connect(pair.server.get(), &QWebSocket::textMessageReceived, &coalescer,
                [&](const QString&) {
                    coalescer.countMessage();
                    coalescer.noteSent();
                    ++received;
                });
        for (int i = 0; i < 200; ++i) {
            pair.client.sendTextMessage(QString::number(i));
            pair.client.flush();
            QVERIFY(turnUntil([&] { return received == i + 1; }));
            QCoreApplication::sendPostedEvents(&coalescer);
            QVERIFY(!coalescer.isHolding());
        }
    }

    void closingWhileHeldIsSeenAtOnce() {
        SocketPair pair;
        QVERIFY(pair.open());
        ReadCoalescer coalescer;
        int received = 0;
        countMessages(pair, coalescer, received);
        QSignalSpy closed(pair.server.get(), &QWebSocket::disconnected);
        while (!coalescer.isHolding() && received < 1000) {
            pair.client.sendTextMessage(QStringLiteral("x"));
            pair.client.flush();
            const int before = received;
            QVERIFY(turnUntil([&] { return received > before; }));
            QCoreApplication::sendPostedEvents(&coalescer);
        }
        QVERIFY(coalescer.isHolding());
        pair.client.close();
        QVERIFY(closed.wait(1000));
    }
};

QTEST_GUILESS_MAIN(TestReadCoalescer)
#include "tst_readcoalescer.moc"
