// SPDX-License-Identifier: MIT
#include "ClientFrames.h"
#include "socketio/Client.h"
#include "socketio/Server.h"

#include <QHttpServer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QWebSocket>

#include <utility>

using sio::Args;
using sio::Client;
using sio::Server;
using sio::ServerSocket;
using sio::Value;

namespace {

// Our server on a free loopback port, with a heartbeat fast enough for tests.
struct Loopback {
    // Declared before server, which is built on it: members are destroyed in reverse order, so the
    // Socket.IO server goes before the HTTP server it uses.
    QHttpServer http;
    Server server;
    quint16 port = 0;
    // Sockets in the order they joined, not owned here. Nothing takes an entry out when its socket
    // closes, so the size counts joins, not open connections, and a pointer may outlive its
    // socket.
    QList<ServerSocket*> joined;

    explicit Loopback(sio::ServerOptions options = fastOptions())
        : server(http, options) {
        // Port 0 lets the system pick a free port, so test programs can run side by side. The port
        // must be known before origin() or endpoint() is used.
        port = http.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &Server::newConnection,
                         [this](ServerSocket* socket) { joined.append(socket); });
    }

    // The server pings every 50 ms but waits a full second for the answer, so a slow machine does
    // not lose connections by accident. The attachment timeout keeps the rows with missing
    // attachments short.
    static sio::ServerOptions fastOptions() {
        sio::ServerOptions options;
        options.pingInterval = 50;
        options.pingTimeout = 1000;
        options.attachmentTimeout = 200;
        return options;
    }

    [[nodiscard]] QUrl origin() const {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port));
    }
    // The query can be replaced to ask for another protocol revision.
    [[nodiscard]] QString endpoint(const QString& query = "EIO=4&transport=websocket") const {
        return QStringLiteral("ws://127.0.0.1:%1/socket.io/?%2").arg(port).arg(query);
    }
};

// A client that frames by hand, as the Node one does: each frame masked and written on its
// own. It answers the server's Engine.IO pings and keeps every other frame it is sent.
struct HandFramer {
    // Public, so that a test can write raw bytes and watch the state of the connection.
    QTcpSocket socket;
    // Bytes read but not yet parsed; a frame cut by TCP waits here for its rest.
    QByteArray incoming;
    // Opcode and payload of each frame the server sent, heartbeats left out.
    QList<std::pair<int, QByteArray>> frames;
    // Set from the status line of the HTTP answer: true for a 101 and nothing else.
    bool upgraded = false;

    // The first byte holds the FIN bit and the opcode: 0x81 is a whole text message, 0x01 the
    // first fragment of one. It is passed on unchecked so that tests can send illegal ones.
    static QByteArray frame(quint8 first, const QByteArray& payload, quint32 key = 0x1a2b3c4d,
                            bool masked = true) {
        return sio::test::clientFrame(first, payload, key, masked);
    }
    static QByteArray text(const QByteArray& payload) { return frame(0x81, payload); }

    // The request is written before the connection is up; QTcpSocket buffers it and sends it once
    // connected. The answer is read through the event loop, so callers go on with joins().
    explicit HandFramer(quint16 port) {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { _read(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.write("GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\n"
                     "Host: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                     "Sec-WebSocket-Version: 13\r\n\r\n");
    }

    // Goes through the two handshakes: waits for the Engine.IO open packet, sends the namespace
    // CONNECT and waits for its answer. Both frames are taken out of the list, so that afterwards
    // it holds just what the test itself causes. A false result means a time-out or an unexpected
    // frame.
    [[nodiscard]] bool joins() {
        // On a time-out the condition stops here, so takeFirst() is never called on an empty list.
        if (!QTest::qWaitFor([this] { return !frames.isEmpty(); }, 5000) ||
            !frames.takeFirst().second.startsWith('0')) {
            return false;
        }
        socket.write(text("40"));
        return QTest::qWaitFor([this] { return !frames.isEmpty(); }, 5000) &&
               frames.takeFirst().second.startsWith("40{\"sid\"");
    }

    // The code of the server's close frame, or -1 before one came.
    [[nodiscard]] int closeCode() const {
        for (const auto& [opcode, payload] : frames) {
            if (opcode == 0x8 && payload.size() >= 2) {
                // The code is the first two bytes, high byte first: 03 e8 gives 1000. The casts to
                // uchar keep a byte such as e8 from turning negative and spoiling the result.
                return uchar(payload[0]) << 8 | uchar(payload[1]);
            }
        }
        return -1;
    }

private:
    // Runs on each readyRead, with whatever part of the stream has come. First the HTTP answer is
    // cut off, then whole frames are taken from the front until the rest is too short, and that
    // rest stays for the next call.
    void _read() {
        incoming += socket.readAll();
        if (!upgraded) {
            // The headers end at the first empty line. What follows it in the same read already
            // belongs to the first frame and must be kept.
            const qsizetype end = incoming.indexOf("\r\n\r\n");
            if (end < 0) {
                return;
            }
            upgraded = incoming.startsWith("HTTP/1.1 101");
            incoming.remove(0, end + 4);
        }
        // The server's frames are never masked, and are short here.
        while (incoming.size() >= 2) {
            qsizetype header = 2;
            qsizetype length = incoming[1] & 0x7F;
            // 126 means that the real length is in the next two bytes: 81 7e 01 2c starts a text
            // frame with a header of 4 and a payload of 300.
            if (length == 126) {
                if (incoming.size() < 4) {
                    return;
                }
                header = 4;
                length = uchar(incoming[2]) << 8 | uchar(incoming[3]);
            }
            // Nothing has been removed yet, so an incomplete frame is parsed again from its start
            // when more bytes arrive.
            if (incoming.size() < header + length) {
                return;
            }
            const int opcode = incoming[0] & 0x0F;
            const QByteArray payload = incoming.mid(header, length);
            incoming.remove(0, header + length);
            // Without the pong the server would drop the connection. Leaving these pings out of
            // frames also keeps the lists that tests compare independent of timing.
            if (opcode == 0x1 && payload == "2") {
                socket.write(text("3"));
            } else {
                frames.append({opcode, payload});
            }
        }
    }
};

// The short delays make a reconnection that should not happen show up within the 100 ms a test
// waits for it.
sio::ClientOptions quickClient() {
    sio::ClientOptions options;
    options.reconnectionDelay = 20;
    options.reconnectionDelayMax = 40;
    return options;
}

} // namespace

// Runs the real client and hand-driven peers against the real server over loopback. Both ends live
// in the test's thread, so a test has to wait with something that runs the event loop, as the QTRY
// macros do; a blocking wait would stop both sides.
class TestClientServer : public QObject {
    Q_OBJECT

private slots:
    void pollingRequestIsRefusedAtOnce() {
        Loopback loop;
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(
            QUrl(QStringLiteral("http://127.0.0.1:%1/socket.io/?EIO=4&transport=polling")
                     .arg(loop.port))));
        // The reply can finish no earlier than the event loop runs, so a spy set after get() still
        // sees it.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        // The refusal has to be a complete HTTP answer, not a request left hanging.
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
        QVERIFY(reply->readAll().contains("Transport unknown"));
        reply->deleteLater();
    }

    void emitsBeforeTheConnectionOpensArriveInOrder();
    void eventsTravelBothWaysOnTheUiThread();
    void binaryAttachmentsArriveIntact();
    void acknowledgementsComeBackBothWays();
    void messagesOfEverySizeArriveWholeAndInOrder();
    void heartbeatKeepsBothSidesConnected();
    void serverDropsAClientThatStopsAnswering();
    void serverDisconnectIsFinalForTheClient();
    void clientDisconnectReachesTheServer();
    void serverRefusesOtherRevisionsAndNamespaces();
    void theUpgradeRequestsForwardedForIsKept();
    void serverClosesOnBadInput_data();
    void serverClosesOnBadInput();
    void servesAClientThatFramesByHand_data();
    void servesAClientThatFramesByHand();
};

void TestClientServer::emitsBeforeTheConnectionOpensArriveInOrder() {
    Loopback loop;
    QStringList seen;
    connect(&loop.server, &Server::newConnection, this, [&seen](ServerSocket* socket) {
        // The handlers are set while the connection is being announced, before the server can read
        // an event from it. Set later, they could miss the first one.
        for (const QString name : {"first", "second", "third"}) {
            // The name is captured by value, because the loop variable is gone when the event
            // arrives.
            socket->on(name, [&seen, name](const Args& args) {
                seen.append(name + QString::number(args.at(0).toInteger()));
            });
        }
    });
    Client client{loop.origin(), quickClient()};
    // The event loop has not run yet, so these three are queued in the client and have to leave in
    // the order of the calls.
    client.emitEvent("first", {1});
    client.emitEvent("second", {2});
    client.emitEvent("third", {3});
    QTRY_COMPARE(seen, (QStringList{"first1", "second2", "third3"}));
}

void TestClientServer::eventsTravelBothWaysOnTheUiThread() {
    Loopback loop;
    Client client{loop.origin(), quickClient()};
    Args received;
    bool onUiThread = false;
    // The handler refers to local variables declared after the client, but it runs just while the
    // test below is waiting, when they are alive.
    client.on("response", [&](const Args& args) {
        received = args;
        onUiThread = QThread::currentThread() == qApp->thread();
    });
    connect(&loop.server, &Server::newConnection, this, [](ServerSocket* socket) {
        socket->on("/query", [socket](const Args& args) {
            Value reply;
            // The prompt is read through two nested objects and sent back, so the text passes
            // through encoding and parsing twice.
            reply.insert("type", "message").insert("value", args.at(0)["body"]["prompt"]);
            socket->emitEvent("response", {reply});
        });
    });
    // Text outside ASCII and a null value go through the JSON along with plain strings.
    Value body;
    body.insert("prompt", QString::fromUtf8("Привет"))
        .insert("model", "m")
        .insert("chatId", nullptr);
    client.emitEvent("/query", {Value().insert("body", body)});
    QTRY_COMPARE(received.size(), size_t(1));
    QVERIFY(onUiThread);
    QCOMPARE(received[0]["type"].toString(), QStringLiteral("message"));
    QCOMPARE(received[0]["value"].toString(), QString::fromUtf8("Привет"));
    // An object is a list of key and value pairs here, and the key inserted first has to come out
    // first.
    QCOMPARE(received[0].toObject().front().first, QStringLiteral("type"));
}

void TestClientServer::binaryAttachmentsArriveIntact() {
    Loopback loop;
    QByteArray picture(300000, Qt::Uninitialized);
    for (qsizetype i = 0; i < picture.size(); ++i) {
        // 7 has no common factor with 256, so the pattern runs through all 256 byte values before
        // it repeats, zero and those above 0x7f included.
        picture[i] = char(i * 7);
    }
    QByteArray atServer;
    QByteArray echoed;
    connect(&loop.server, &Server::newConnection, this, [&atServer](ServerSocket* socket) {
        socket->on("upload", [&atServer, socket](const Args& args) {
            atServer = args.at(0)["file"].toBinary();
            // The attachment sits inside an array, so its placeholder has to be found below the
            // top level as well. Ten bytes are enough: the whole picture is compared on the
            // server's side.
            socket->emitEvent("echo", {Value(sio::Array{atServer.left(10)})});
        });
    });
    Client client{loop.origin(), quickClient()};
    client.on("echo",
              [&echoed](const Args& args) { echoed = args.at(0).toArray().at(0).toBinary(); });
    client.emitEvent("upload", {Value().insert("prompt", "p").insert("file", picture)});
    QTRY_COMPARE(echoed, picture.left(10));
    // No wait is needed: the server stored the picture before it sent the echo.
    QCOMPARE(atServer, picture);
}

void TestClientServer::acknowledgementsComeBackBothWays() {
    Loopback loop;
    Args clientGot;
    Args serverGot;
    connect(&loop.server, &Server::newConnection, this, [&serverGot](ServerSocket* socket) {
        // A handler with a second parameter gets the acknowledgement and answers by calling it;
        // the values passed become the arguments of the sender's callback.
        socket->on("sum", [](const Args& args, const sio::Ack& ack) {
            ack({args.at(0).toInteger() + args.at(1).toInteger()});
        });
        // Asked as soon as the socket joins. The client's handler is set below before the event
        // loop runs, so it is there in time.
        socket->emitWithAck("name?", {}, [&serverGot](const Args& args) { serverGot = args; });
    });
    Client client{loop.origin(), quickClient()};
    client.on("name?", [](const Args&, const sio::Ack& ack) { ack({"kavex"}); });
    // Queued until the connection opens, and its callback has to survive that wait.
    client.emitWithAck("sum", {2, 3}, [&clientGot](const Args& args) { clientGot = args; });
    QTRY_COMPARE(clientGot, (Args{5}));
    QTRY_COMPARE(serverGot, (Args{"kavex"}));
}

// Small messages leave in one frame written straight to the connection, large ones through
// the WebSocket layer: across the frame header's length forms and mixed with large ones and
// binary attachments, none is cut or overtakes another.
void TestClientServer::messagesOfEverySizeArriveWholeAndInOrder() {
    QList<qsizetype> sizes;
    for (qsizetype size = 0; size < 300; ++size) {
        sizes << size;
    }
    // Large messages are followed by tiny ones, such as 200000 by 3. If the two ways of sending
    // were not kept in order, the small one would arrive first.
    sizes << 65520 << 65530 << 65540 << 200000 << 3 << 300000 << 65536 << 1;
    // Builds the same text on both sides, so the receiver can check a message from its number
    // alone. For example, size 3 and number 1 give "жcd".
    const auto textOf = [](qsizetype size, qsizetype number) {
        QString text(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i) {
            // Each third character takes two bytes in UTF-8, so sizes in bytes differ from sizes
            // in characters: 94 characters make 126 bytes. The number shifts the letters, so two
            // messages of equal size, such as numbers 3 and 304, still differ.
            text[i] = i % 3 == 0 ? QChar(u'ж') : QChar(u'a' + char((i + number) % 26));
        }
        return text;
    };
    Loopback loop;
    connect(&loop.server, &Server::newConnection, this, [&](ServerSocket* socket) {
        for (qsizetype n = 0; n < sizes.size(); ++n) {
            const QString text = textOf(sizes[n], n);
            // One message in five carries its text as a binary attachment, which puts packets of
            // several frames between the plain ones.
            if (n % 5 == 4) {
                socket->emitEvent("n", {qint64(n), text.toUtf8()});
            } else {
                socket->emitEvent("n", {qint64(n), text});
            }
        }
    });
    Client client{loop.origin(), quickClient()};
    QList<qsizetype> numbers;
    bool whole = true;
    client.on("n", [&](const Args& args) {
        const qsizetype n = args.at(0).toInteger();
        numbers << n;
        // value() gives 0 for a number out of range, where an index would assert; a wrong number
        // then fails in the checks below.
        const QString text = textOf(sizes.value(n), n);
        const bool binary = n % 5 == 4;
        // Collected in a flag, because a QVERIFY inside the lambda would leave the lambda and not
        // the test.
        whole = whole &&
                (binary ? args.at(1).toBinary() == text.toUtf8() : args.at(1).toString() == text);
    });
    // Waits for the count first; the loop then names the first number that is out of place, if
    // there is one.
    QTRY_COMPARE(numbers.size(), sizes.size());
    for (qsizetype n = 0; n < numbers.size(); ++n) {
        QCOMPARE(numbers[n], n);
    }
    QVERIFY(whole);
}

void TestClientServer::heartbeatKeepsBothSidesConnected() {
    Loopback loop;
    Client client{loop.origin(), quickClient()};
    QSignalSpy lost(&client, &Client::disconnected);
    QTRY_COMPARE(loop.joined.size(), 1);
    // The spy needs a server-side socket, which exists only after the wait above.
    QSignalSpy serverLost(loop.joined.first(), &ServerSocket::disconnected);
    QTest::qWait(400); // eight ping intervals
    QVERIFY(client.isConnected());
    QCOMPARE(lost.size(), 0);
    QCOMPARE(serverLost.size(), 0);
}

void TestClientServer::serverDropsAClientThatStopsAnswering() {
    Loopback loop;
    QWebSocket mute;
    QSignalSpy closed(&mute, &QWebSocket::disconnected);
    connect(&mute, &QWebSocket::textMessageReceived, this, [&mute](const QString& frame) {
        // The peer joins the namespace and from then on ignores the server's "2" pings, so the
        // connection counts as open until its pong is overdue.
        if (frame.startsWith('0')) {
            mute.sendTextMessage("40");
        }
    });
    mute.open(QUrl(loop.endpoint()));
    QTRY_COMPARE(loop.joined.size(), 1);
    QSignalSpy serverLost(loop.joined.first(), &ServerSocket::disconnected);
    // With fastOptions() this takes about a second: 50 ms to the ping and 1000 ms for the pong
    // that does not come.
    QTRY_COMPARE(serverLost.size(), 1);
    QCOMPARE(serverLost.first().first().toString(), QStringLiteral("ping timeout"));
    QTRY_COMPARE(closed.size(), 1);
    // The server also has to let go of the dead socket, possibly a little after it has reported
    // the loss.
    QTRY_VERIFY(loop.server.sockets().isEmpty());
}

void TestClientServer::serverDisconnectIsFinalForTheClient() {
    Loopback loop;
    Client client{loop.origin(), quickClient()};
    QSignalSpy lost(&client, &Client::disconnected);
    QSignalSpy attempts(&client, &Client::reconnectAttempt);
    QTRY_COMPARE(loop.joined.size(), 1);
    loop.joined.first()->disconnect();
    QTRY_COMPARE(lost.size(), 1);
    QCOMPARE(lost.first().first().toString(), QStringLiteral("io server disconnect"));
    // More than twice the largest delay of 40 ms, so an automatic retry would have been counted.
    QTest::qWait(100);
    QCOMPARE(attempts.size(), 0);
    // The disconnect stops the automatic retries, but a call by hand may connect again; the second
    // join gives a total of two.
    client.open();
    QTRY_COMPARE(loop.joined.size(), 2);
}

void TestClientServer::clientDisconnectReachesTheServer() {
    Loopback loop;
    Client client{loop.origin(), quickClient()};
    QTRY_COMPARE(loop.joined.size(), 1);
    // The server counts the client in before the client has read the answer; only a client
    // that knows it is connected says goodbye.
    QTRY_VERIFY(client.isConnected());
    QSignalSpy serverLost(loop.joined.first(), &ServerSocket::disconnected);
    // Calling all three must lead to one goodbye. The server's reason shows that it read the
    // client's packet and did not merely see the transport end.
    client.disconnect();
    client.destroy();
    client.dispose();
    QTRY_COMPARE(serverLost.size(), 1);
    QCOMPARE(serverLost.first().first().toString(), QStringLiteral("client namespace disconnect"));
}

void TestClientServer::serverRefusesOtherRevisionsAndNamespaces() {
    Loopback loop;
    QWebSocket old;
    QSignalSpy closed(&old, &QWebSocket::disconnected);
    // Revision 3 of Engine.IO is refused, which the peer sees as its connection ending.
    old.open(QUrl(loop.endpoint("EIO=3&transport=websocket")));
    QTRY_COMPARE(closed.size(), 1);

    QWebSocket other;
    QStringList frames;
    connect(&other, &QWebSocket::textMessageReceived, this, [&](const QString& frame) {
        if (frame == QStringLiteral("2")) {
            return; // a heartbeat, which a slow run may see before the answer
        }
        frames.append(frame);
        if (frame.startsWith('0')) {
            // Asks for a namespace other than the default one; the comma ends its name in the
            // packet.
            other.sendTextMessage("40/admin,");
        }
    });
    other.open(QUrl(loop.endpoint()));
    // The open packet and the answer to the CONNECT. The refusal carries the namespace it is for,
    // and no socket may be announced.
    QTRY_COMPARE(frames.size(), 2);
    QCOMPARE(frames.last(), QStringLiteral(R"(44/admin,{"message":"Invalid namespace"})"));
    QVERIFY(loop.joined.isEmpty());
}

void TestClientServer::theUpgradeRequestsForwardedForIsKept() {
    Loopback loop;
    QWebSocket peer;
    connect(&peer, &QWebSocket::textMessageReceived, this, [&peer](const QString& frame) {
        if (frame.startsWith('0')) {
            peer.sendTextMessage("40");
        }
    });
    // A request object is needed here because a plain URL cannot carry an extra header.
    QNetworkRequest request{QUrl(loop.endpoint())};
    request.setRawHeader("X-Forwarded-For", "203.0.113.5, 10.0.0.2");
    peer.open(request);
    QTRY_COMPARE(loop.joined.size(), 1);
    // The header is kept word for word, with its whole list, while peerAddress() still gives the
    // address the TCP connection really came from.
    QCOMPARE(loop.joined.first()->forwardedFor(), QByteArray("203.0.113.5, 10.0.0.2"));
    QCOMPARE(loop.joined.first()->peerAddress(), QHostAddress(QHostAddress::LocalHost));
}

// As in the client's tests, binary[i] tells how frames[i] is sent. These rows go through the
// WebSocket layer of a real peer, so the frames are legal and the fault lies in the packets.
void TestClientServer::serverClosesOnBadInput_data() {
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QList<bool>>("binary");
    QTest::newRow("unknown engine type") << QList<QByteArray>{"8"} << QList<bool>{false};
    QTest::newRow("malformed JSON") << QList<QByteArray>{R"(42["x")"} << QList<bool>{false};
    QTest::newRow("binary where text is expected")
        << QList<QByteArray>{"\x01"} << QList<bool>{true};
    // One attachment is announced, so the index 1 is just past the end.
    QTest::newRow("placeholder without attachment")
        << QList<QByteArray>{R"(451-["x",{"_placeholder":true,"num":1}])", "b"}
        << QList<bool>{false, true};
    // The packet stays incomplete, and the attachmentTimeout of 200 ms from fastOptions() has to
    // end it.
    QTest::newRow("attachments that never arrive")
        << QList<QByteArray>{R"(451-["x",{"_placeholder":true,"num":0}])"} << QList<bool>{false};
    // fastOptions() leaves the limit at its default, so this row depends on that default being
    // below 1000001 bytes.
    QTest::newRow("above the maximum payload")
        << QList<QByteArray>{QByteArray(1000001, '4')} << QList<bool>{false};
}

void TestClientServer::serverClosesOnBadInput() {
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QList<bool>, binary);
    Loopback loop;
    QWebSocket peer;
    connect(&peer, &QWebSocket::textMessageReceived, this, [&peer](const QString& frame) {
        if (frame.startsWith('0')) {
            peer.sendTextMessage("40");
        } else if (frame == "2") {
            // The peer keeps the heartbeat going, so that a late pong cannot end the connection
            // with another reason than the parse error.
            peer.sendTextMessage("3");
        }
    });
    peer.open(QUrl(loop.endpoint()));
    QTRY_COMPARE(loop.joined.size(), 1);
    int events = 0;
    // Set after the join and before the first bad frame, so an event delivered by mistake would be
    // counted.
    loop.joined.first()->on("x", [&events](const Args&) { ++events; });
    QSignalSpy serverLost(loop.joined.first(), &ServerSocket::disconnected);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("protocol error"));
    for (qsizetype i = 0; i < frames.size(); ++i) {
        // A text message has to be valid UTF-8 in QWebSocket, so the bytes go through a QString;
        // broken text is tested with hand-made frames instead.
        binary[i] ? peer.sendBinaryMessage(frames[i])
                  : peer.sendTextMessage(QString::fromUtf8(frames[i]));
    }
    QTRY_COMPARE(serverLost.size(), 1);
    QCOMPARE(serverLost.first().first().toString(), QStringLiteral("parse error"));
    QCOMPARE(events, 0);
}

// Each entry in writes is one write to the socket, which need not match a frame: it may hold part
// of one or several. The events are the arguments of "x" as text, in order.
void TestClientServer::servesAClientThatFramesByHand_data() {
    using Writes = QList<QByteArray>;
    QTest::addColumn<Writes>("writes");
    QTest::addColumn<QStringList>("events");
    // What the server sends back, heartbeats left out: opcode, then the payload in hex.
    QTest::addColumn<QStringList>("answers");
    // The code of the server's closing frame, or -1 when the connection stays open.
    QTest::addColumn<int>("closeCode");
    const auto text = [](const QByteArray& payload) { return HandFramer::text(payload); };
    const auto frame = [](quint8 first, const QByteArray& payload) {
        return HandFramer::frame(first, payload);
    };
    QTest::newRow("a frame per write")
        << Writes{text(R"(42["x",1])"), text(R"(42["x",2])"), text(R"(42["x","ж"])")}
        << QStringList{"1", "2", "ж"} << QStringList{} << -1;
    // Three messages joined into one stream and then cut into single bytes, so that the server has
    // to resume in the middle of headers, masks and two-byte letters.
    const QByteArray three =
        text(R"(42["x",1])") + text(R"(42["x",22])") + text(R"(42["x","привет"])");
    Writes bytes;
    for (qsizetype i = 0; i < three.size(); ++i) {
        bytes << three.sliced(i, 1);
    }
    QTest::newRow("a byte per write")
        << bytes << QStringList{"1", "22", "привет"} << QStringList{} << -1;
    // 0x01 opens a text message without ending it, 0x89 is a ping and 0x80 the last fragment. The
    // ping is answered at once by a pong, opcode 10, with the same payload: "hi" is 6869 in hex.
    // The message around it has to be joined as if the ping were not there.
    QTest::newRow("fragments with a ping between")
        << Writes{frame(0x01, R"(42["x",)"), frame(0x89, "hi"), frame(0x80, R"("frag"])")}
        << QStringList{"frag"} << QStringList{"10:6869"} << -1;
    // The payload is 1010 bytes, past the 125 that fit the short form, so the length takes two
    // more bytes.
    QTest::newRow("a long frame") << Writes{text(R"(42["x",")" + QByteArray(1000, 'q') + R"("])")}
                                  << QStringList{QString(1000, u'q')} << QStringList{} << -1;
    // A client has to mask its frames. The good frame before it is still delivered, and the bare
    // one ends the connection with 1002, a protocol error.
    QTest::newRow("an unmasked frame")
        << Writes{text(R"(42["x",1])"), HandFramer::frame(0x81, R"(42["x",2])", 0, false)}
        << QStringList{"1"} << QStringList{} << 1002;
    // The byte ff cannot occur in UTF-8, and 1007 is the code for a payload that does not match
    // its type.
    QTest::newRow("text that is not UTF-8")
        << Writes{text("42[\"x\",\"\xff\"]")} << QStringList{} << QStringList{} << 1007;
    // 0x83 is a final frame with opcode 3, which the WebSocket standard keeps for later use.
    QTest::newRow("a reserved opcode")
        << Writes{frame(0x83, "x")} << QStringList{} << QStringList{} << 1002;
    // Refused from the header: a length just above the limit, and no payload at all.
    QTest::newRow("a frame above the payload limit")
        << Writes{QByteArray::fromHex("82ff00000000000f4243") + "mask"} << QStringList{}
        << QStringList{} << 1009;
    // 03e8 is 1000, the normal closure, followed by a reason in text. The event before it must not
    // be lost.
    QTest::newRow("a closing frame")
        << Writes{text(R"(42["x",1])"), frame(0x88, QByteArray::fromHex("03e8") + "bye")}
        << QStringList{"1"} << QStringList{} << 1000;
    // 0fa0 is 4000, from the range for applications. The server answers with 1000 and does not
    // send the code back.
    QTest::newRow("a closing frame with an application's code")
        << Writes{frame(0x88, QByteArray::fromHex("0fa0"))} << QStringList{} << QStringList{}
        << 1000;
}

// The server reads these frames itself, without the WebSocket layer; whatever the writes,
// the events arrive whole and in order, pings are answered, and breaches close the
// connection with their code.
void TestClientServer::servesAClientThatFramesByHand() {
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QStringList, events);
    QFETCH(QStringList, answers);
    QFETCH(int, closeCode);
    Loopback loop;
    HandFramer peer(loop.port);
    QVERIFY(peer.joins());
    QVERIFY(peer.upgraded);
    QTRY_COMPARE(loop.joined.size(), 1);
    QStringList seen;
    // Numbers and strings are brought to one form, so that a row can list both as text.
    loop.joined.first()->on("x", [&seen](const Args& args) {
        seen << (args.at(0).isString() ? args.at(0).toString()
                                       : QString::number(args.at(0).toInteger()));
    });
    // Set before the first write, as some rows end the connection with it.
    QSignalSpy serverLost(loop.joined.first(), &ServerSocket::disconnected);
    for (const QByteArray& write : writes) {
        peer.socket.write(write);
        // Pushes the bytes out and lets the server read before the next write, so the pieces tend
        // to arrive one by one and not joined into a single read.
        peer.socket.flush();
        QCoreApplication::processEvents();
    }
    if (closeCode < 0) {
        QTRY_COMPARE(seen, events);
        QTRY_COMPARE(peer.frames.size(), answers.size());
        QStringList got;
        for (const auto& [opcode, payload] : std::as_const(peer.frames)) {
            // Gives the form used in the rows: opcode 10 with the payload "hi" becomes "10:6869".
            got << QString::number(opcode) + u':' + QString::fromLatin1(payload.toHex());
        }
        QCOMPARE(got, answers);
        // Checked last, after the events and answers are in, so that a late close is noticed too.
        QCOMPARE(serverLost.size(), 0);
        return;
    }
    QTRY_COMPARE(serverLost.size(), 1);
    // The reason is the same for a breach and for a proper closing frame; what sets them apart is
    // the code the peer receives.
    QCOMPARE(serverLost.first().first().toString(), QStringLiteral("transport close"));
    QTRY_COMPARE(peer.closeCode(), closeCode);
    // After its close frame the server also has to end the TCP connection, which this peer never
    // does itself.
    QTRY_COMPARE(peer.socket.state(), QAbstractSocket::UnconnectedState);
    // What came before the closing frame has been delivered, and nothing after it.
    QCOMPARE(seen, events);
}

// Runs the tests with a QCoreApplication, so no display is needed; its thread is the one the tests
// call the UI thread.
QTEST_GUILESS_MAIN(TestClientServer)
#include "tst_clientserver.moc"
