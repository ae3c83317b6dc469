// SPDX-License-Identifier: MIT
// Answers per second through HAProxy in front of 1, 2 and 3 kavex-server instances on one
// PostgreSQL, in one run: for each size a fresh cluster on loopback (as the cluster test
// starts it), the same load from several client threads so that the clients are not the
// limit; then one instance without the balancer, for the balancer's own cost. Bounded in
// count and time; prints one JSON object.
//   cluster_load KAVEX_SERVER_BINARY HAPROXY_CONFIG [connections] [questions per connection]
#include "BenchUtil.h"
#include "DemoQuestion.h"
#include "LocalCluster.h"
#include "socketio/Client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

using kavex::server::testing::LocalCluster;

namespace {

using kavex::bench::raiseFileLimit;

constexpr int kMaxConnections = 2000;
constexpr int kMaxQuestions = 20;
constexpr int kClientThreads = 4;
constexpr int kDeadlineMs = 120000;

sio::Value question(int connection, int number) {
    return kavex::bench::demoQuestion(QStringLiteral("cluster"), connection, number);
}

// One thread's share of the clients, each asking its questions one after another.
void askFromThisThread(const QUrl& origin, int first, int count, int questions,
                       std::atomic_int& answered) {
    QEventLoop loop;
    std::vector<std::unique_ptr<sio::Client>> clients;
    int left = count * questions;
    std::vector<int> asked(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        sio::ClientOptions options;
        options.reconnection = false;
        auto client = std::make_unique<sio::Client>(origin, options);
        sio::Client* raw = client.get();
        raw->on("end", [&, i, raw](const sio::Args&) {
            ++answered;
            if (++asked[size_t(i)] < questions) {
                raw->emitEvent("/query", {question(first + i, asked[size_t(i)])});
            }
            if (--left == 0) {
                loop.quit();
            }
        });
        raw->emitEvent("/query", {question(first + i, 0)});
        clients.push_back(std::move(client));
    }
    QTimer::singleShot(kDeadlineMs, &loop, &QEventLoop::quit);
    loop.exec();
    for (auto& client : clients) {
        client->disconnect();
    }
}

QJsonObject measure(const QString& server, const QString& config, int instances, int connections,
                    int questions, bool bypassBalancer = false) {
    LocalCluster cluster({server, config, instances, 0, 30000});
    if (!cluster.start()) {
        return {{"error", cluster.whyNot()}};
    }
    const QString http = bypassBalancer ? cluster.instanceOrigin(0) : cluster.origin();
    const QUrl origin(QStringLiteral("ws") + http.mid(4));
    std::atomic_int answered{0};
    QElapsedTimer clock;
    clock.start();
    std::vector<QThread*> threads;
    QEventLoop waiting;
    int running = 0;
    const int share = (connections + kClientThreads - 1) / kClientThreads;
    for (int first = 0; first < connections; first += share) {
        const int count = std::min(share, connections - first);
        threads.push_back(QThread::create(
            [&, first, count] { askFromThisThread(origin, first, count, questions, answered); }));
        ++running;
        QObject::connect(threads.back(), &QThread::finished, &waiting, [&] {
            if (--running == 0) {
                waiting.quit();
            }
        });
        threads.back()->start();
    }
    // The main loop keeps reading the instances' logs meanwhile, so that no pipe fills.
    waiting.exec();
    for (QThread* thread : threads) {
        thread->wait();
        delete thread;
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const int total = connections * questions;
    return {{"instances", instances},
            {"answers", answered.load()},
            {"unanswered", total - answered.load()},
            {"seconds", seconds},
            {"answersPerSecond", double(answered.load()) / seconds}};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: cluster_load KAVEX_SERVER_BINARY HAPROXY_CONFIG "
                             "[connections] [questions]\n");
        return 2;
    }
    const int connections = std::clamp(argc > 3 ? atoi(argv[3]) : 300, 1, kMaxConnections);
    const int questions = std::clamp(argc > 4 ? atoi(argv[4]) : 5, 1, kMaxQuestions);
    raiseFileLimit();
    const QString server = QString::fromLocal8Bit(argv[1]);
    const QString config = QString::fromLocal8Bit(argv[2]);

    QJsonObject report{{"connections", connections}, {"questionsPerConnection", questions}};
    bool complete = true;
    double single = 0;
    for (int instances = 1; instances <= 3; ++instances) {
        const QJsonObject run = measure(server, config, instances, connections, questions);
        complete = complete && !run.contains("error") && run["unanswered"].toInt() == 0;
        if (instances == 1) {
            single = run["answersPerSecond"].toDouble();
        } else if (single > 0) {
            report.insert(QStringLiteral("ratio%1to1").arg(instances),
                          run["answersPerSecond"].toDouble() / single);
        }
        report.insert(QStringLiteral("instances%1").arg(instances), run);
    }
    // The same single instance without the balancer: what the balancer itself costs.
    const QJsonObject direct = measure(server, config, 1, connections, questions, true);
    complete = complete && !direct.contains("error") && direct["unanswered"].toInt() == 0;
    report.insert(QStringLiteral("instance1WithoutBalancer"), direct);
    std::fputs(QJsonDocument(report).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return complete ? 0 : 1;
}
