// SPDX-License-Identifier: MIT
// The reference JavaScript client against our server.
#include "NodePeer.h"
#include "socketio/Server.h"

#include <QHttpServer>
#include <QJsonDocument>
#include <QTest>

using sio::Args;
using sio::Server;
using sio::ServerSocket;
using sio::Value;

namespace {

// Runs a JavaScript client script as a child process against a Server living in this process. The
// server's handlers answer the script's events and note what they saw, while the script prints its
// steps as JSON lines. One event loop drives both the server and the reading of those lines, so
// the test must wait with QTRY and qWait rather than block. This interval goes to the server's
// options and to the script's environment, so both sides work with the same value.
constexpr int kPingInterval = 100;

QByteArray expectedUpload() {
    // Byte i is i * 31 mod 256, so byte 9 is 279 - 256 = 23. The pattern repeats only after 256
    // bytes, which makes lost or shifted data show. 70000 is also above 65535, the most a
    // WebSocket frame can state in its 16-bit length.
    QByteArray bytes(70000, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        bytes[i] = char((i * 31) % 256);
    }
    return bytes;
}

} // namespace

class TestOfficialClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void walksThroughHandshakeEventsBinaryHeartbeatAndClose();
};

void TestOfficialClient::initTestCase() {
    // A skip here skips the whole class, not just this function.
    if (NodePeer::nodeProgram().isEmpty()) {
        QSKIP("node is not installed");
    }
}

void TestOfficialClient::walksThroughHandshakeEventsBinaryHeartbeatAndClose() {
    QHttpServer http;
    sio::ServerOptions options;
    options.pingInterval = kPingInterval;
    options.pingTimeout = 1000;
    Server server(http, options);
    // Port 0 lets the system choose a free port; a result of 0 means that listening failed.
    const quint16 port = http.listen(QHostAddress::LocalHost, 0);
    QVERIFY(port != 0);

    QStringList reasons;
    bool uploadOk = false;
    connect(&server, &Server::newConnection, this, [&](ServerSocket* socket) {
        socket->on("hello", [socket](const Args& args) {
            socket->emitEvent("welcome", {Value().insert("echo", args.at(0))});
        });
        socket->on("upload", [socket, &uploadOk](const Args& args) {
            uploadOk = args.at(0)["file"].toBinary() == expectedUpload() &&
                       args.at(0)["name"].toString() == QLatin1String("p.png");
            socket->emitEvent("upload-seen", {Value().insert("ok", uploadOk)});
        });
        socket->on("send-bytes", [socket](const Args&) {
            // The length is given because the data starts with a zero byte, where a plain C string
            // would end.
            socket->emitEvent("bytes", {Value().insert("data", QByteArray("\x00\x01\x02\xff", 4))});
        });
        socket->on("sum", [](const Args& args, const sio::Ack& ack) {
            ack({args.at(0).toInteger() + args.at(1).toInteger()});
        });
        connect(socket, &ServerSocket::disconnected, this,
                [&reasons](const QString& reason) { reasons.append(reason); });
    });

    NodePeer client("official_client.js", {QStringLiteral("http://127.0.0.1:%1").arg(port)},
                    {{"PING_INTERVAL", QString::number(kPingInterval)}});
    // The script's exit marks the end of the run; the server keeps serving it during this wait.
    QTRY_COMPARE_WITH_TIMEOUT(client.process().state(), QProcess::NotRunning, 20000);
    QTest::qWait(20); // let the last frames of the closing handshake land
    // Named steps give their name and other lines their compact JSON, so the disconnect report can
    // be compared in its place among them.
    const auto steps = [&client] {
        QStringList names;
        for (const auto& line : client.lines()) {
            names.append(line.contains("step") ? line.value("step").toString()
                                               : QString::fromUtf8(QJsonDocument(line).toJson(
                                                     QJsonDocument::Compact)));
        }
        return names;
    };
    QVERIFY2(client.process().exitCode() == 0,
             qPrintable(steps().join(' ') + ' ' + client.errors()));
    QCOMPARE(steps(), (QStringList{"handshake", "events", "binary", "ack", "heartbeat",
                                   R"({"disconnect":"io client disconnect"})", "closed"}));
    // The comparison above has proved the list is not empty, so first() is valid.
    QCOMPARE(client.lines().first().value("transport").toString(), QStringLiteral("websocket"));
    QVERIFY(uploadOk);
    QTRY_COMPARE(reasons, QStringList{"client namespace disconnect"});
}

QTEST_GUILESS_MAIN(TestOfficialClient)
#include "tst_officialclient.moc"
