// SPDX-License-Identifier: MIT
// Events per second through our client and server on loopback, both ways, in one process
// and one thread (as the app and the server each run). Prints one JSON object.
#include "socketio/Client.h"
#include "socketio/Server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

using sio::Args;
using sio::Value;

namespace {

constexpr int kEvents = 100000;

Value payload(int index) {
    Value value;
    value.insert("type", "message").insert("value", "fragment of an answer").insert("n", index);
    return value;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int events = argc > 1 ? std::max(1, atoi(argv[1])) : kEvents;

    QHttpServer http;
    sio::Server server(http);
    const quint16 port = http.listen(QHostAddress::LocalHost, 0);
    sio::ServerSocket* peer = nullptr;
    int atServer = 0;
    int atClient = 0;
    QElapsedTimer clock;
    QJsonObject result{{"implementation", "kavex sio (C++/Qt)"}, {"events", events}};

    sio::Client client(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
    client.on("response", [&](const Args&) {
        if (++atClient == events) {
            result.insert("serverToClientPerSec", qRound(events * 1000.0 / clock.elapsed()));
            app.quit();
        }
    });
    QObject::connect(&server, &sio::Server::newConnection, [&](sio::ServerSocket* socket) {
        peer = socket;
        socket->on("tick", [&](const Args&) {
            if (++atServer == events) {
                result.insert("clientToServerPerSec", qRound(events * 1000.0 / clock.elapsed()));
                clock.restart();
                for (int i = 0; i < events; ++i) {
                    peer->emitEvent("response", {payload(i)});
                }
            }
        });
    });
    QObject::connect(&client, &sio::Client::connected, [&] {
        clock.start();
        for (int i = 0; i < events; ++i) {
            client.emitEvent("tick", {payload(i)});
        }
    });
    QTimer::singleShot(120000, &app, [&] {
        result.insert("error", "timed out");
        app.exit(1);
    });
    const int code = app.exec();
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return code;
}
