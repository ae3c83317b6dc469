// SPDX-License-Identifier: MIT
// Events per second through our client and server on loopback. Prints one JSON object.
//   socketio_bench [EVENTS]               both halves in one process and one thread
//   socketio_bench serve EVENTS           the server alone: prints "port N" first
//   socketio_bench connect PORT EVENTS    the client alone, against any server
// Apart, each half times what it receives, from the first event to the last, so that a
// peer of another implementation can stand on the other side (run.sh pairs them). With
// SIO_BENCH_HEAD_START_US=N in the environment the receiver first stops for N microseconds
// per event, a head start in which the sender writes everything into the sockets' buffers:
// the rate is then the receiver's own, where otherwise it only keeps pace with a slower
// sender.
#include "socketio/Client.h"
#include "socketio/Server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>

using sio::Args;
using sio::Value;

namespace {

constexpr int kEvents = 100000;
constexpr int kTimeoutMs = 120000;
const char* const kImplementation = "kavex sio (C++/Qt)";

Value payload(int index) {
    Value value;
    value.insert("type", "message").insert("value", "fragment of an answer").insert("n", index);
    return value;
}

void print(const QJsonObject& result) {
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

// Counts arrivals and answers the rate between the first and the last one, after the
// sender's head start when there is one.
class ArrivalClock {
public:
    explicit ArrivalClock(int events)
        : _events(events) {}

    // True on the last expected arrival.
    bool arrive() {
        if (_seen++ == 0) {
            const int headStartUs = qEnvironmentVariableIntValue("SIO_BENCH_HEAD_START_US");
            if (headStartUs > 0) {
                QThread::usleep(qint64(_events) * headStartUs);
            }
            _clock.start();
        }
        return _seen == _events;
    }
    [[nodiscard]] qint64 perSecond() const {
        const qint64 nanos = std::max<qint64>(1, _clock.nsecsElapsed());
        return _events > 1 ? qint64((_events - 1) * 1e9 / double(nanos)) : 0;
    }

private:
    int _events;
    int _seen = 0;
    QElapsedTimer _clock;
};

void armTimeout(QCoreApplication& app, QJsonObject& result) {
    QTimer::singleShot(kTimeoutMs, &app, [&] {
        result.insert("error", "timed out");
        print(result);
        app.exit(1);
    });
}

int inOneProcess(QCoreApplication& app, int events) {
    QHttpServer http;
    sio::Server server(http);
    const quint16 port = http.listen(QHostAddress::LocalHost, 0);
    sio::ServerSocket* peer = nullptr;
    int atServer = 0;
    int atClient = 0;
    QElapsedTimer clock;
    QJsonObject result{{"implementation", kImplementation}, {"events", events}};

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
    armTimeout(app, result);
    const int code = app.exec();
    print(result);
    return code;
}

// Receives the ticks, then sends as many responses; ends when the client leaves.
int serve(QCoreApplication& app, int events) {
    QHttpServer http;
    sio::Server server(http);
    const quint16 port = http.listen(QHostAddress::LocalHost, 0);
    std::printf("port %u\n", unsigned(port));
    std::fflush(stdout);
    QJsonObject result{{"implementation", kImplementation}, {"events", events}};
    ArrivalClock arrivals(events);
    QObject::connect(&server, &sio::Server::newConnection, [&](sio::ServerSocket* socket) {
        QObject::connect(socket, &sio::ServerSocket::disconnected, &app, [&] { app.quit(); });
        socket->on("tick", [&, socket](const Args&) {
            if (arrivals.arrive()) {
                result.insert("clientToServerPerSec", arrivals.perSecond());
                for (int i = 0; i < events; ++i) {
                    socket->emitEvent("response", {payload(i)});
                }
            }
        });
    });
    armTimeout(app, result);
    const int code = app.exec();
    print(result);
    return code;
}

// Sends the ticks, receives the responses, then leaves.
int connectTo(QCoreApplication& app, quint16 port, int events) {
    QJsonObject result{{"implementation", kImplementation}, {"events", events}};
    ArrivalClock arrivals(events);
    sio::Client client(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
    client.on("response", [&](const Args&) {
        if (arrivals.arrive()) {
            result.insert("serverToClientPerSec", arrivals.perSecond());
            client.disconnect();
            // Lets the disconnect packet and the closing handshake leave.
            QTimer::singleShot(50, &app, &QCoreApplication::quit);
        }
    });
    QObject::connect(&client, &sio::Client::connected, [&] {
        for (int i = 0; i < events; ++i) {
            client.emitEvent("tick", {payload(i)});
        }
    });
    armTimeout(app, result);
    const int code = app.exec();
    print(result);
    return code;
}

int eventsFrom(const char* text) {
    return std::max(1, atoi(text));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "serve") == 0) {
        return serve(app, eventsFrom(argv[2]));
    }
    if (argc >= 4 && std::strcmp(argv[1], "connect") == 0) {
        return connectTo(app, quint16(atoi(argv[2])), eventsFrom(argv[3]));
    }
    return inOneProcess(app, argc > 1 ? eventsFrom(argv[1]) : kEvents);
}
