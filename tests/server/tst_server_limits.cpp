// SPDX-License-Identifier: MIT
// What a client may hold of the server: connections, request bytes and time, WebSocket
// messages and origins, and the answers for methods and bodies the server does not take.
#include "ServerFixture.h"
#include "http/RequestMeter.h"
#include "http/TrustedProxies.h"

#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

using namespace kavex::server;
using namespace kavex::server::testing;

namespace {

// A client that speaks raw bytes, to send what a well-behaved HTTP client never would.
class RawClient {
public:
    // Connects the signal before connecting the socket, so bytes that arrive early are kept too.
    // The lambda captures this, so a RawClient must stay at the address where it was built; tests
    // that hold several keep them behind unique_ptr. waitForConnected needs no event loop, because
    // the kernel completes the loopback handshake even before the server has accepted.
    explicit RawClient(quint16 port) {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(5000);
    }
    // flush hands the kernel what it will take at once. Anything left over goes out when the event
    // loop next runs.
    void send(const QByteArray& bytes) {
        socket.write(bytes);
        socket.flush();
    }
    // The state changes only while the event loop runs, so callers poll this through qWait or the
    // QTRY macros. It is also true for a socket that never connected, which is why most tests
    // check the status line as well.
    [[nodiscard]] bool closed() const {
        return socket.state() == QAbstractSocket::UnconnectedState;
    }
    // The first line of the answer without its line end. Until a CRLF has arrived, indexOf gives
    // -1 and left(-1) an empty array, so a polling test never compares half a status line.
    [[nodiscard]] QByteArray status() const { return received.left(received.indexOf("\r\n")); }

    QTcpSocket socket;
    QByteArray received;
};

// Builds a complete WebSocket handshake with the Origin and Host under test. An empty origin
// leaves the header out altogether, which is a different case from the literal value "null" that
// one row sends.
QByteArray upgradeRequest(const QByteArray& origin, const QByteArray& host) {
    QByteArray request = "GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: " + host +
                         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                         "Sec-WebSocket-Version: 13\r\n";
    if (!origin.isEmpty()) {
        request += "Origin: " + origin + "\r\n";
    }
    return request + "\r\n";
}

} // namespace

// Tests that need a server start their own, so limits lowered for one do not reach the next. A
// slot whose name ends in _data fills the table for the slot without the suffix, which then runs
// once per row, with a new server where it uses one.
class TestServerLimits : public QObject {
    Q_OBJECT

private slots:
    // Each head mentions an upgrade but should not earn an unlimited connection by it. The
    // announced bodies are 100 MiB (104857600 bytes), far more than the test ever sends, so the
    // server has to act before the body is complete.
    void claimingAnUpgradeLeavesNoRequestUnbounded_data() {
        QTest::addColumn<QByteArray>("head");
        // Wrong method and wrong path: the Upgrade header alone must not lift the body limit.
        QTest::newRow("POST that says websocket")
            << QByteArray("POST /chats HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n"
                          "Connection: Upgrade\r\nContent-Type: application/json\r\n"
                          "Content-Length: 104857600\r\n\r\n");
        // Method, path and headers fit a handshake here; only the announced body sets it apart
        // from a real one.
        QTest::newRow("upgrade with a body on the socket path")
            << QByteArray("GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: x\r\n"
                          "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                          "Sec-WebSocket-Version: 13\r\nContent-Length: 104857600\r\n\r\n");
        // The leading space spoils the request line. There is no Content-Length in this row or the
        // next, so the bound cannot rest on an announced size and has to come from the bytes that
        // arrive.
        QTest::newRow("handshake that is not quite HTTP")
            << QByteArray(" GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: x\r\n"
                          "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
        // Only the first line ends in a bare line feed, the others in CRLF. A parser that splits
        // strictly at CRLF would read the request line and Host as one line, while a lenient one
        // sees a proper handshake.
        QTest::newRow("request line ended by a bare line feed")
            << QByteArray("GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\nHost: x\r\n"
                          "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
        // A handshake aimed at an ordinary endpoint, so the path has to count as well as the
        // headers.
        QTest::newRow("upgrade elsewhere")
            << QByteArray("GET /health HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n"
                          "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                          "Content-Length: 104857600\r\n\r\n");
    }
    void claimingAnUpgradeLeavesNoRequestUnbounded() {
        QFETCH(QByteArray, head);
        ServerFixture fixture;
        RawClient client(fixture.server->port());
        client.send(head);
        const QByteArray chunk(256 * 1024, 'x');
        // Sends at most 12 × 256 KiB = 3 MiB and stops early once the server hangs up. The short
        // wait runs the event loop; without it no close would be noticed and closed() would stay
        // false through the whole loop.
        for (int i = 0; i < 12 && !client.closed(); ++i) {
            client.send(chunk);
            QTest::qWait(5);
        }
        // Either the budget answers, or the HTTP layer gives up on what is no request.
        QTRY_VERIFY_WITH_TIMEOUT(client.closed(), 10000);
        // A close by time-out would not pass here: that answer is 408, as aSlowSenderIsClosed
        // shows, and only silence or 413 is accepted.
        QVERIFY2(client.received.isEmpty() ||
                     client.status() == QByteArray("HTTP/1.1 413 Payload Too Large"),
                 client.status().constData());
    }

    // The HTTP layer reads each chunk as it comes, so a head that arrives in pieces is only
    // ever seen whole by the meter itself.
    void aHandshakeInPiecesIsStillAnUpgrade() {
        const QByteArray head("GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: x\r\n"
                              "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                              "Sec-WebSocket-Version: 13\r\n\r\n");
        ConnectionLimits limits;
        // The meter compares the request path with this one, so it has to be set for the handshake
        // to count as an upgrade.
        limits.socketPath = QStringLiteral("/socket.io/");
        RequestMeter meter(limits);
        // The first "Upgrade" is the header name right after the Host line. The first piece is
        // thus the start of a plain GET with no blank line yet, and nothing in it tells of a
        // handshake.
        const qsizetype cut = head.indexOf("Upgrade");
        QCOMPARE(meter.onData(head.first(cut), cut), RequestMeter::Verdict::Continue);
        // The second piece holds no request line, so HandOver is possible only if the meter
        // remembers what came before. The size passed along is that of the piece, not of the whole
        // head.
        QCOMPARE(meter.onData(head.sliced(cut), head.size() - cut),
                 RequestMeter::Verdict::HandOver);
    }

    // No blank line is ever sent, so the head never ends. Each filler header is 10 + 1000 + 2 =
    // 1012 bytes; 40 of them and the 16-byte request line make 40496 bytes, and the default head
    // limit has to trip before that. Judging each piece by itself would let them all through.
    void aHeadInSmallPiecesIsStillBounded() {
        ConnectionLimits limits;
        RequestMeter meter(limits);
        const QByteArray piece = "X-Filler: " + QByteArray(1000, 'a') + "\r\n";
        RequestMeter::Verdict verdict = meter.onData("GET / HTTP/1.1\r\n", 16);
        for (int i = 0; i < 40 && verdict == RequestMeter::Verdict::Continue; ++i) {
            verdict = meter.onData(piece, piece.size());
        }
        QCOMPARE(verdict, RequestMeter::Verdict::HeadTooLarge);
    }

    // The body is announced as 1000 bytes but stops after 9, so the request can never complete and
    // only the 300 ms limit can end it. The wait of 10 seconds is just slack for a slow machine.
    void aSlowSenderIsClosed() {
        ServerFixture fixture(0, {}, [](ServerConfig& config) { config.requestTimeoutMs = 300; });
        RawClient client(fixture.server->port());
        client.send("POST /chats HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n{\"userId\"");
        QTRY_VERIFY_WITH_TIMEOUT(client.closed(), 10000);
        QCOMPARE(client.status(), QByteArray("HTTP/1.1 408 Request Timeout"));
        // A prompt client on the same server is served.
        QNetworkAccessManager network;
        QCOMPARE(send(network, "GET", QUrl(fixture.origin() + "/health")).status, 200);
    }

    // Fills the cap of three from one address, checks that a fourth is refused, then frees a place
    // and checks that it can be used again.
    void connectionsBeyondTheCapsAreTurnedAway() {
        ServerFixture fixture(0, {},
                              [](ServerConfig& config) { config.maxConnectionsPerAddress = 3; });
        std::vector<std::unique_ptr<RawClient>> held;
        for (int i = 0; i < 3; ++i) {
            held.push_back(std::make_unique<RawClient>(fixture.server->port()));
        }
        // This client sends nothing, so the 503 it gets answers the connection itself and not a
        // request.
        RawClient surplus(fixture.server->port());
        QTRY_VERIFY_WITH_TIMEOUT(surplus.closed(), 10000);
        QCOMPARE(surplus.status(), QByteArray("HTTP/1.1 503 Service Unavailable"));
        QVERIFY(surplus.received.contains("Retry-After:"));
        // A held connection is still served, and one let go makes room.
        held.front()->send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(held.front()->status(), QByteArray("HTTP/1.1 200 OK"), 10000);
        // With nothing left to write the socket closes at once, and pop_back then destroys the
        // client.
        held.back()->socket.disconnectFromHost();
        held.pop_back();
        // Wait for the count to drop before connecting again, or the next client could still meet
        // a full house. Three held minus one gives 2, which also shows that the refused connection
        // is not counted.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.server->openConnections(), 2, 10000);
        RawClient next(fixture.server->port());
        next.send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(next.status(), QByteArray("HTTP/1.1 200 OK"), 10000);
    }

    void connectionsFromATrustedBalancerAreNotCappedPerAddress() {
        ServerFixture fixture(0, {}, [](ServerConfig& config) {
            config.maxConnectionsPerAddress = 2;
            config.trustedProxies = {QStringLiteral("127.0.0.1")};
        });
        std::vector<std::unique_ptr<RawClient>> held;
        for (int i = 0; i < 4; ++i) {
            held.push_back(std::make_unique<RawClient>(fixture.server->port()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(fixture.server->openConnections(), 4, 10000);
        // The last one in is beyond the cap of 2, so its answer shows that it is served and not
        // merely left open.
        held.back()->send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(held.back()->status(), QByteArray("HTTP/1.1 200 OK"), 10000);
    }

    void theClientIsReadFromTheRightOfWhatATrustedBalancerForwards_data() {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QByteArray>("forwardedFor");
        QTest::addColumn<QString>("client");
        // The peer is not a trusted balancer, so its header is ignored and its own address stands.
        QTest::newRow("a client's own claim")
            << "192.0.2.7" << QByteArray("10.1.1.1") << "192.0.2.7";
        QTest::newRow("balancer, no header") << "127.0.0.1" << QByteArray() << "127.0.0.1";
        QTest::newRow("balancer") << "127.0.0.1" << QByteArray("203.0.113.5") << "203.0.113.5";
        QTest::newRow("a forged hop left of the real one")
            << "127.0.0.1" << QByteArray("198.51.100.1, 203.0.113.5") << "203.0.113.5";
        QTest::newRow("an inner balancer")
            << "127.0.0.1" << QByteArray("203.0.113.5, 10.2.3.4") << "203.0.113.5";
        QTest::newRow("garbage on the left")
            << "127.0.0.1" << QByteArray("<script>, 203.0.113.5") << "203.0.113.5";
        // "nobody" is met first and is no address. What lies behind it cannot be relied on, so the
        // answer falls back to the peer and not to 203.0.113.5.
        QTest::newRow("garbage on the right")
            << "127.0.0.1" << QByteArray("203.0.113.5, nobody") << "127.0.0.1";
        QTest::newRow("with ports")
            << "127.0.0.1" << QByteArray("203.0.113.5:8080") << "203.0.113.5";
        QTest::newRow("IPv6 with a port")
            << "127.0.0.1" << QByteArray("[2001:db8::1]:443") << "2001:db8::1";
        // An IPv4 peer on a dual-stack socket shows up in this mapped form and still has to match
        // the trusted 127.0.0.1.
        QTest::newRow("balancer seen over IPv6")
            << "::ffff:127.0.0.1" << QByteArray("203.0.113.5") << "203.0.113.5";
        QTest::newRow("only balancers")
            << "127.0.0.1" << QByteArray("10.0.0.1, 10.0.0.2") << "10.0.0.1";
    }
    void theClientIsReadFromTheRightOfWhatATrustedBalancerForwards() {
        QFETCH(QString, peer);
        QFETCH(QByteArray, forwardedFor);
        QFETCH(QString, client);
        const TrustedProxies proxies =
            TrustedProxies::parse({QStringLiteral("127.0.0.1"), QStringLiteral("10.0.0.0/8")});
        QCOMPARE(proxies.clientOf(QHostAddress(peer), forwardedFor), QHostAddress(client));
    }

    // Browsers send an Origin with a WebSocket handshake and native clients usually do not, so a
    // missing one is let in. One that is present has to match the Host header or the configured
    // list.
    void webSocketsOpenOnlyForNativeClientsAndAllowedOrigins_data() {
        QTest::addColumn<QByteArray>("origin");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("no origin")
            << QByteArray() << QByteArray("127.0.0.1") << QByteArray("HTTP/1.1 101");
        // Matched against the Host header sent, not the address the server listens on, which here
        // is loopback.
        QTest::newRow("own origin") << QByteArray("http://kavex.test:8080")
                                    << QByteArray("kavex.test:8080") << QByteArray("HTTP/1.1 101");
        QTest::newRow("listed origin") << QByteArray("https://app.example.org")
                                       << QByteArray("127.0.0.1") << QByteArray("HTTP/1.1 101");
        QTest::newRow("another site") << QByteArray("https://evil.example")
                                      << QByteArray("127.0.0.1") << QByteArray("HTTP/1.1 403");
        // Same host name, but the port belongs to an origin, so 9999 does not match 8080.
        QTest::newRow("own host, other port")
            << QByteArray("http://kavex.test:9999") << QByteArray("kavex.test:8080")
            << QByteArray("HTTP/1.1 403");
        // Browsers send the word null for pages with an opaque origin, such as sandboxed frames.
        // It must not be mistaken for a missing header.
        QTest::newRow("null origin")
            << QByteArray("null") << QByteArray("127.0.0.1") << QByteArray("HTTP/1.1 403");
    }
    void webSocketsOpenOnlyForNativeClientsAndAllowedOrigins() {
        QFETCH(QByteArray, origin);
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, expected);
        ServerFixture fixture(0, {}, [](ServerConfig& config) {
            config.allowedOrigins = {QStringLiteral("https://app.example.org")};
        });
        RawClient client(fixture.server->port());
        client.send(upgradeRequest(origin, host));
        QTRY_VERIFY_WITH_TIMEOUT(client.received.contains("\r\n"), 10000);
        // Rows give only the version and code, so the reason phrase is free to change.
        QVERIFY2(client.status().startsWith(expected), client.status().constData());
    }

    void aWebSocketMessageOverThePayloadLimitClosesWith1009() {
        ServerFixture fixture(0, {}, [](ServerConfig& config) { config.maxSocketPayload = 50000; });
        QWebSocket socket;
        QStringList frames;
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [&](const QString& frame) { frames.append(frame); });
        // origin() starts with "http"; dropping those four characters leaves "://host:port", which
        // goes behind "ws".
        socket.open(QUrl(QStringLiteral("ws") + fixture.origin().mid(4) +
                         "/socket.io/?EIO=4&transport=websocket"));
        QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 10000);
        // The first frame is the Engine.IO open packet, and it has to announce the same limit that
        // the server enforces.
        QVERIFY(frames.front().contains("\"maxPayload\":50000"));
        // "40" is an Engine.IO message (4) carrying a Socket.IO connect (0). The reply is the
        // second frame, so from there on the session is fully set up and the close below can only
        // come from the large message.
        socket.sendTextMessage(QStringLiteral("40"));
        QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 2, 10000);
        // Four times the limit of 50000.
        socket.sendBinaryMessage(QByteArray(200000, 'x'));
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
        QCOMPARE(socket.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    }

    void aWebSocketProtocolErrorClosesWith1002AndAReason() {
        ServerFixture fixture;
        QWebSocket socket;
        bool opened = false;
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [&] { opened = true; });
        socket.open(QUrl(QStringLiteral("ws") + fixture.origin().mid(4) +
                         "/socket.io/?EIO=4&transport=websocket"));
        QTRY_VERIFY_WITH_TIMEOUT(opened, 10000);
        // An event packet whose JSON array is never closed, sent without a "40" before it.
        socket.sendTextMessage(QStringLiteral("42[\"x\""));
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
        QCOMPARE(socket.closeCode(), QWebSocketProtocol::CloseCodeProtocolError);
        // The code alone does not say what was wrong, so the server has to send some text with it.
        QVERIFY(!socket.closeReason().isEmpty());
    }

    void methodsAndBodiesTheServerDoesNotTake_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("allow");
        QTest::newRow("options") << QByteArray("OPTIONS") << "/chats" << QByteArray()
                                 << QByteArray() << 204 << QByteArray("POST, OPTIONS");
        QTest::newRow("post where only get")
            << QByteArray("POST") << "/get_models" << QByteArray("{}")
            << QByteArray("application/json") << 405 << QByteArray("GET, HEAD, OPTIONS");
        // There is no chat abc in the fresh server, yet the answer is 405 and not 404: the method
        // is judged before the chat is looked up.
        QTest::newRow("patch a chat")
            << QByteArray("PATCH") << "/chats/abc" << QByteArray() << QByteArray() << 405
            << QByteArray("GET, HEAD, PUT, DELETE, OPTIONS");
        QTest::newRow("form to a JSON endpoint")
            << QByteArray("POST") << "/chats" << QByteArray("userId=temp-user-cx&messages=")
            << QByteArray("application/x-www-form-urlencoded") << 415 << QByteArray();
        // The body is valid JSON, so the 415 rests on the declared type alone.
        QTest::newRow("plain text rename")
            << QByteArray("PUT") << "/chats/abc" << QByteArray("{\"name\":\"x\"}")
            << QByteArray("text/plain") << 415 << QByteArray();
        // A parameter after the media type must not spoil the match. The 404 in place of 415 shows
        // that the request got past the type check.
        QTest::newRow("json with charset")
            << QByteArray("POST") << "/message_quality"
            << QByteArray("{\"userId\":\"temp-user-cx\",\"messageId\":5}")
            << QByteArray("application/json; charset=utf-8") << 404 << QByteArray();
    }
    void methodsAndBodiesTheServerDoesNotTake() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(int, status);
        QFETCH(QByteArray, allow);
        ServerFixture fixture;
        QNetworkAccessManager network;
        const HttpResult result =
            send(network, method, QUrl(fixture.origin() + path), body, contentType);
        QCOMPARE(result.status, status);
        // Rows that end in 415 or 404 expect an empty value here, so Allow must be absent from
        // those answers.
        QCOMPARE(result.header("Allow"), allow);
        // No answer may grant cross-origin access, not even the one to OPTIONS, which a browser
        // would use as its preflight.
        QVERIFY(result.header("Access-Control-Allow-Origin").isEmpty());
    }

    void headAnswersLikeGetWithoutTheBody() {
        ServerFixture fixture;
        RawClient client(fixture.server->port());
        // Both requests go out in one write on one connection. A body wrongly sent for HEAD would
        // then show up in front of the second answer, where an ordinary HTTP client might hide it.
        client.send(
            "HEAD /health HTTP/1.1\r\nHost: x\r\n\r\nGET /health HTTP/1.1\r\nHost: x\r\n\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(client.received.count("HTTP/1.1 200") == 2, 10000);
        QVERIFY(client.received.contains("Content-Type: application/json"));
        // The first answer carries no body, so the second follows right after its head.
        const qsizetype second = client.received.indexOf("HTTP/1.1 200", 1);
        // The search for the second answer starts at 1 to skip the one at 0. The first blank line
        // ends the first head, and its 4 bytes must lead straight to the second status line.
        QCOMPARE(client.received.indexOf("\r\n\r\n") + 4, second);
        QVERIFY(client.received.endsWith("{\"status\":\"ok\"}"));
    }
};

// Runs on QCoreApplication: an event loop for the sockets and QTRY macros, but no display needed.
// The moc include below has to stay, as the class with Q_OBJECT lives in this source file.
QTEST_GUILESS_MAIN(TestServerLimits)
#include "tst_server_limits.moc"
