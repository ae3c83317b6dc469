// SPDX-License-Identifier: MIT
// Load driver for kavex-server beside a plain Node socket.io server speaking the same
// answer channel (bench/server/node_control.js, nothing stored). The same clients, spread
// over a few threads, open N Socket.IO connections on loopback and ask each server the
// demo model a few questions in a row at its reading pace; the driver reports the gaps
// between fragments as the clients saw them, answers per second, errors and the server's
// peak RSS for each server, and our figures over Node's. Each server runs on a free port;
// kavex-server gets a throw-away SQLite file. Bounded in count and time; prints one JSON
// object.
//   server_load KAVEX_SERVER NODE_CONTROL_JS [connections] [questions] [delay ms]
// The Node server is found through NODE_PATH.
#include "BenchUtil.h"
#include "DemoQuestion.h"
#include "providers/DemoAnswer.h"
#include "socketio/Client.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using kavex::bench::freePort;
using kavex::bench::peakRssMb;
using kavex::bench::raiseFileLimit;

constexpr int kMaxConnections = 12000;
constexpr int kMaxQuestions = 20;
constexpr int kMaxDelayMs = 1000;
constexpr int kMaxThreads = 8;
constexpr int kConnectionsPerThread = 125;
// New connections per second over all client threads, so that the listen queues keep up.
constexpr int kOpensPerSecond = 2000;
constexpr int kOpenPauseMs = 10;
constexpr int kDeadlineMs = 240000;
constexpr int kStartMs = 10000;

qint64 nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double percentileMs(std::vector<qint64>& values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    const size_t index = std::min(values.size() - 1, size_t(fraction * double(values.size())));
    std::nth_element(values.begin(), values.begin() + qsizetype(index), values.end());
    return double(values[index]) / 1000.0;
}

// The CPU time a process (0: this one) has used, user and system, in seconds.
double cpuSeconds(qint64 pid) {
    if (pid == 0) {
        pid = getpid();
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

sio::Value question(int connection, int number) {
    return kavex::bench::demoQuestion(QStringLiteral("load"), connection, number);
}

struct Plan {
    QUrl origin;
    int questions = 1;
};

// What one client thread saw.
struct Tally {
    std::vector<qint64> gaps;
    int answers = 0;
    int errors = 0;
    int fragments = 0;
    // Of the errors: connections that failed or dropped, and answers refused.
    int lost = 0;
    int refused = 0;
    QString firstLoss;
};

// One thread's share of the connections, each asking its questions one after the other.
// An answer that is refused, carries no fragment, or whose connection fails is an error.
void runClients(const Plan& plan, int first, int count, int threads, Tally& tally) {
    QEventLoop loop;
    std::vector<std::unique_ptr<sio::Client>> clients;
    std::vector<int> asked(size_t(count), 0);
    std::vector<int> received(size_t(count), 0);
    std::vector<qint64> lastFragment(size_t(count), -1);
    tally.gaps.reserve(size_t(count) * size_t(plan.questions) * 200);
    int settled = 0;
    const int total = count * plan.questions;

    auto settle = [&](bool ok) {
        (ok ? tally.answers : tally.errors) += 1;
        if (++settled >= total) {
            loop.quit();
        }
    };
    auto open = [&](int i) {
        sio::ClientOptions options;
        options.reconnection = false;
        auto client = std::make_unique<sio::Client>(plan.origin, options);
        sio::Client* raw = client.get();
        const int id = first + i;
        raw->on("response", [&, i](const sio::Args& args) {
            const QString type = args.at(0)["type"].toString();
            if (type == QLatin1String("msg-id") && args.at(0)["value"].toInteger() == 0) {
                received[size_t(i)] = -1; // refused
            }
            if (type != QLatin1String("message")) {
                return;
            }
            const qint64 now = nowUs();
            if (lastFragment[size_t(i)] >= 0) {
                tally.gaps.push_back(now - lastFragment[size_t(i)]);
            }
            lastFragment[size_t(i)] = now;
            if (received[size_t(i)] >= 0) {
                ++received[size_t(i)];
            }
            ++tally.fragments;
        });
        raw->on("end", [&, i, id, raw](const sio::Args&) {
            tally.refused += received[size_t(i)] < 0 ? 1 : 0;
            settle(received[size_t(i)] > 0);
            received[size_t(i)] = 0;
            lastFragment[size_t(i)] = -1;
            if (++asked[size_t(i)] < plan.questions) {
                raw->emitEvent("/query", {question(id, asked[size_t(i)])});
            }
        });
        // A connection that fails takes its remaining questions with it.
        auto lose = [&, i](const QString& reason) {
            const int left = plan.questions - asked[size_t(i)];
            asked[size_t(i)] = plan.questions;
            if (left > 0 && tally.lost++ == 0) {
                tally.firstLoss = reason;
            }
            for (int k = 0; k < left; ++k) {
                settle(false);
            }
        };
        QObject::connect(raw, &sio::Client::connectError, &loop, lose);
        QObject::connect(raw, &sio::Client::disconnected, &loop, lose);
        raw->emitEvent("/query", {question(id, 0)});
        clients.push_back(std::move(client));
    };

    QTimer opener;
    int opened = 0;
    QObject::connect(&opener, &QTimer::timeout, &loop, [&] {
        const int batch = std::max(1, kOpensPerSecond * kOpenPauseMs / 1000 / threads);
        for (int k = 0; k < batch && opened < count; ++k) {
            open(opened++);
        }
        if (opened >= count) {
            opener.stop();
        }
    });
    opener.start(kOpenPauseMs);
    QTimer::singleShot(kDeadlineMs, &loop, [&] {
        tally.errors += total - settled;
        loop.quit();
    });
    if (total > 0) {
        loop.exec();
    }
    for (auto& client : clients) {
        QObject::disconnect(client.get(), nullptr, &loop, nullptr);
        client->disconnect();
    }
    clients.clear();
}

QJsonObject measure(const Plan& plan, int connections, qint64 serverPid) {
    const int threads = std::clamp(connections / kConnectionsPerThread, 1, kMaxThreads);
    std::vector<Tally> tallies{size_t(threads)};
    std::vector<std::unique_ptr<QThread>> workers;
    const double cpuBefore = cpuSeconds(serverPid);
    const double clientCpuBefore = cpuSeconds(0);
    const qint64 start = nowUs();
    for (int t = 0; t < threads; ++t) {
        const int first = connections * t / threads;
        const int count = connections * (t + 1) / threads - first;
        Tally* tally = &tallies[size_t(t)];
        workers.emplace_back(QThread::create([&plan, first, count, threads, tally] {
            runClients(plan, first, count, threads, *tally);
        }));
        workers.back()->start();
    }
    for (auto& worker : workers) {
        worker->wait();
    }
    const double seconds = double(nowUs() - start) / 1e6;

    Tally all;
    for (Tally& tally : tallies) {
        all.gaps.insert(all.gaps.end(), tally.gaps.begin(), tally.gaps.end());
        all.answers += tally.answers;
        all.errors += tally.errors;
        all.fragments += tally.fragments;
        all.lost += tally.lost;
        all.refused += tally.refused;
        if (all.firstLoss.isEmpty()) {
            all.firstLoss = tally.firstLoss;
        }
    }
    return {
        {"answers", all.answers},
        {"errors", all.errors},
        {"lostConnections", all.lost},
        {"refused", all.refused},
        {"firstLoss", all.firstLoss},
        {"fragments", all.fragments},
        {"seconds", seconds},
        {"answersPerSecond", double(all.answers) / seconds},
        {"gapP50Ms", percentileMs(all.gaps, 0.50)},
        {"gapP99Ms", percentileMs(all.gaps, 0.99)},
        {"gapMaxMs", percentileMs(all.gaps, 1.0)},
        {"serverPeakRssMb", peakRssMb(serverPid)},
        {"serverCpuSeconds", cpuSeconds(serverPid) - cpuBefore},
        {"clientCpuSeconds", cpuSeconds(0) - clientCpuBefore},
        {"clientThreads", threads},
    };
}

bool waitUntilListening(quint16 port) {
    for (int waited = 0; waited < kStartMs; waited += 50) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(1000)) {
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

void stopServer(QProcess& server) {
    server.terminate();
    if (!server.waitForFinished(10000)) {
        server.kill();
        server.waitForFinished(5000);
    }
}

QJsonObject runKavex(const QString& binary, const QTemporaryDir& dir, int connections,
                     int questions, int delayMs) {
    // Room for every connection and its answer: the default limits are for real use.
    QFile settings(dir.filePath("settings.json"));
    if (!settings.open(QIODevice::WriteOnly) ||
        settings.write(
            QJsonDocument(QJsonObject{{"maxRunningAnswers", kMaxConnections},
                                      {"maxConnections", kMaxConnections + 100},
                                      {"maxConnectionsPerAddress", kMaxConnections + 10}})
                .toJson()) < 0) {
        return {{"error", "cannot write the settings file"}};
    }
    settings.close();
    const quint16 port = freePort();
    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KAVEX_SERVER_DEMO_DELAY_MS", QString::number(delayMs));
    environment.insert("KAVEX_SERVER_CONFIG", "");
    environment.insert("XDG_CONFIG_HOME", dir.path());
    server.setProcessEnvironment(environment);
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(dir.filePath("server.log"));
    server.start(binary,
                 {"--listen", QStringLiteral("127.0.0.1:%1").arg(port), "--database",
                  "sqlite:" + dir.filePath("load.sqlite"), "--config", settings.fileName()});
    if (!server.waitForStarted(5000) || !waitUntilListening(port)) {
        stopServer(server);
        return {{"error", "kavex-server did not start"}};
    }
    const Plan plan{QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)), questions};
    QJsonObject report = measure(plan, connections, server.processId());
    stopServer(server);
    return report;
}

QJsonObject runNode(const QString& script, const QTemporaryDir& dir, int connections, int questions,
                    int delayMs) {
    // kavex-server's demo text, with a control character where the question is quoted.
    QFile answer(dir.filePath("answer.txt"));
    if (!answer.open(QIODevice::WriteOnly) ||
        answer.write(kavex::server::demoAnswer(QStringLiteral("\u0001")).toUtf8()) < 0) {
        return {{"error", "cannot write the answer file"}};
    }
    answer.close();
    QProcess server;
    server.setStandardErrorFile(dir.filePath("node.log"));
    server.start(QStringLiteral("node"), {script, answer.fileName(), QString::number(delayMs)});
    QByteArray line;
    if (server.waitForStarted(5000)) {
        while (!line.endsWith('\n') && server.waitForReadyRead(kStartMs)) {
            line += server.readLine();
        }
    }
    const quint16 port = line.startsWith("port ") ? quint16(line.mid(5).trimmed().toUInt()) : 0;
    if (port == 0) {
        stopServer(server);
        return {{"error", "the Node control server did not start"}};
    }
    const Plan plan{QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)), questions};
    QJsonObject report = measure(plan, connections, server.processId());
    stopServer(server);
    return report;
}

double ratio(const QJsonObject& ours, const QJsonObject& theirs, const char* key) {
    const double denominator = theirs.value(QLatin1String(key)).toDouble();
    return denominator > 0 ? ours.value(QLatin1String(key)).toDouble() / denominator : 0;
}

} // namespace

int main(int argc, char** argv) {
    // As in kavex-server: the GLib loop's socket notifiers cost a walk over all of them.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: server_load KAVEX_SERVER NODE_CONTROL_JS [connections] "
                             "[questions] [delay ms]\n");
        return 2;
    }
    const int connections = std::clamp(argc > 3 ? atoi(argv[3]) : 100, 1, kMaxConnections);
    const int questions = std::clamp(argc > 4 ? atoi(argv[4]) : 2, 1, kMaxQuestions);
    const int delayMs = std::clamp(argc > 5 ? atoi(argv[5]) : 35, 0, kMaxDelayMs);
    raiseFileLimit();

    QTemporaryDir dir;
    const QJsonObject ours =
        runKavex(QString::fromLocal8Bit(argv[1]), dir, connections, questions, delayMs);
    const QJsonObject control =
        runNode(QString::fromLocal8Bit(argv[2]), dir, connections, questions, delayMs);
    const QJsonObject report{
        {"connections", connections},
        {"questionsPerConnection", questions},
        {"delayMs", delayMs},
        {"kavex", ours},
        {"node", control},
        {"overNode", QJsonObject{{"gapP99", ratio(ours, control, "gapP99Ms")},
                                 {"answersPerSecond", ratio(ours, control, "answersPerSecond")},
                                 {"serverPeakRss", ratio(ours, control, "serverPeakRssMb")}}},
    };
    std::fputs(QJsonDocument(report).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    const bool clean = ours.value("errors").toInt(-1) == 0 && !ours.contains("error");
    return clean ? 0 : 1;
}
