// SPDX-License-Identifier: MIT
// Load driver for kavex-server: opens N Socket.IO connections on loopback, asks each a
// few questions of the demo model in a row, and reports answers per second, the gaps
// between fragments as the clients saw them, and the most connections and resident memory
// the server held. The server's connection caps are on, set just above N. Starts the server itself
// (its demo pause set to 0) on a free port with a throw-away SQLite file. Bounded in count and
// time; prints one JSON object.
//   server_load KAVEX_SERVER_BINARY [connections] [questions per connection]
#include "socketio/Client.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kMaxConnections = 5000;
constexpr int kMaxQuestions = 20;
constexpr int kDeadlineMs = 180000;

void raiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The server's resident memory in KiB and its open sockets, from /proc.
qint64 residentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').front().toLongLong();
        }
    }
    return 0;
}

int openSockets(qint64 pid) {
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    int sockets = 0;
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System)) {
        sockets += fd.symLinkTarget().contains(QLatin1String("socket:")) ? 1 : 0;
    }
    return sockets;
}

double percentile(std::vector<qint64>& values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    const size_t index = std::min(values.size() - 1, size_t(fraction * double(values.size())));
    std::nth_element(values.begin(), values.begin() + qsizetype(index), values.end());
    return double(values[index]) / 1000.0; // microseconds to milliseconds
}

sio::Value question(int connection, int number) {
    return sio::Object{
        {"body",
         sio::Object{
             {"prompt", QStringLiteral("Вопрос %1 от клиента %2").arg(number).arg(connection)},
             {"model", "kavex-demo"},
             {"userId", QStringLiteral("temp-user-cload%1").arg(connection)},
             {"chatId", nullptr},
             {"sourceType", "mac"}}}};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: server_load KAVEX_SERVER_BINARY [connections] [questions]\n");
        return 2;
    }
    const int connections = std::clamp(argc > 2 ? atoi(argv[2]) : 100, 1, kMaxConnections);
    const int questions = std::clamp(argc > 3 ? atoi(argv[3]) : 3, 1, kMaxQuestions);
    raiseFileLimit();

    QTemporaryDir dir;
    const quint16 port = freePort();
    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KAVEX_SERVER_DEMO_DELAY_MS", "0");
    environment.insert("KAVEX_SERVER_CONFIG", "");
    environment.insert("XDG_CONFIG_HOME", dir.path());
    server.setProcessEnvironment(environment);
    server.setStandardErrorFile(dir.filePath("server.log"));
    QFile settings(dir.filePath("settings.json"));
    settings.open(QIODevice::WriteOnly);
    settings.write(QJsonDocument(QJsonObject{{"maxConnections", connections + 100},
                                             {"maxConnectionsPerAddress", connections + 10}})
                       .toJson());
    settings.close();
    server.start(QString::fromLocal8Bit(argv[1]),
                 {"--listen", QStringLiteral("127.0.0.1:%1").arg(port), "--database",
                  "sqlite:" + dir.filePath("load.sqlite"), "--config", settings.fileName()});
    if (!server.waitForStarted(5000)) {
        std::fprintf(stderr, "server_load: kavex-server did not start\n");
        return 1;
    }
    QThread::msleep(300);

    const QUrl origin(QStringLiteral("ws://127.0.0.1:%1").arg(port));
    std::vector<std::unique_ptr<sio::Client>> clients;
    std::vector<int> asked(size_t(connections), 0);
    std::vector<qint64> lastFragment(size_t(connections), -1);
    std::vector<qint64> gaps;
    gaps.reserve(size_t(connections) * size_t(questions) * 200);
    int answered = 0;
    int fragments = 0;
    int failures = 0;
    QElapsedTimer clock;

    auto finishIfDone = [&] {
        if (answered + failures >= connections * questions) {
            QCoreApplication::quit();
        }
    };
    qint64 peakKiB = 0;
    int peakSockets = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        peakKiB = std::max(peakKiB, residentKiB(server.processId()));
        peakSockets = std::max(peakSockets, openSockets(server.processId()));
    });
    sampler.start(100);
    clock.start();
    for (int i = 0; i < connections; ++i) {
        sio::ClientOptions options;
        options.reconnection = false;
        auto client = std::make_unique<sio::Client>(origin, options);
        sio::Client* raw = client.get();
        raw->on("response", [&, i](const sio::Args& args) {
            if (args.at(0)["type"].toString() != QLatin1String("message")) {
                return;
            }
            const qint64 now = clock.nsecsElapsed() / 1000;
            if (lastFragment[size_t(i)] >= 0) {
                gaps.push_back(now - lastFragment[size_t(i)]);
            }
            lastFragment[size_t(i)] = now;
            ++fragments;
        });
        raw->on("end", [&, i, raw](const sio::Args&) {
            ++answered;
            lastFragment[size_t(i)] = -1;
            if (++asked[size_t(i)] < questions) {
                raw->emitEvent("/query", {question(i, asked[size_t(i)])});
            }
            finishIfDone();
        });
        raw->emitEvent("/query", {question(i, 0)});
        clients.push_back(std::move(client));
    }
    QTimer::singleShot(kDeadlineMs, &app, [&] {
        failures = connections * questions - answered;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    sampler.stop();
    peakKiB = std::max(peakKiB, residentKiB(server.processId()));

    for (auto& client : clients) {
        client->disconnect();
    }
    clients.clear();
    server.terminate();
    server.waitForFinished(10000);

    QJsonObject report{
        {"connections", connections},
        {"questionsPerConnection", questions},
        {"answers", answered},
        {"unanswered", failures},
        {"fragments", fragments},
        {"seconds", seconds},
        {"answersPerSecond", double(answered) / seconds},
        {"fragmentsPerSecond", double(fragments) / seconds},
        {"gapP50Ms", percentile(gaps, 0.50)},
        {"gapP99Ms", percentile(gaps, 0.99)},
        {"serverRssPeakMiB", double(peakKiB) / 1024.0},
        {"serverSocketsPeak", peakSockets},
    };
    std::fputs(QJsonDocument(report).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return failures == 0 ? 0 : 1;
}
