// SPDX-License-Identifier: MIT
#pragma once

#include "PostgresCluster.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace kavex::server::testing {

// PostgreSQL, several kavex-server processes on one database and HAProxy in front of
// them with the configuration in deploy/, all on loopback ports of this machine.
class LocalCluster {
public:
    struct Options {
        QString serverBinary;
        QString haproxyConfig;
        int instances = 3;
        int demoDelayMs = 0;
        int shutdownGraceMs = 30000;
        int answerSaveIntervalMs = 500;
    };

    explicit LocalCluster(Options options);
    ~LocalCluster();
    LocalCluster(const LocalCluster&) = delete;
    LocalCluster& operator=(const LocalCluster&) = delete;

    // Starts the database, the instances and the balancer, and waits until the balancer
    // answers /health. False with whyNot() when something is missing here or fails.
    bool start();
    [[nodiscard]] QString whyNot() const { return _whyNot; }
    // True when the reason is that PostgreSQL or HAProxy is not installed.
    [[nodiscard]] bool isMissingSoftware() const { return _missingSoftware; }

    // http://127.0.0.1:PORT of the balancer, and of instance i directly.
    [[nodiscard]] QString origin() const;
    [[nodiscard]] QString instanceOrigin(int i) const;
    [[nodiscard]] QString instanceName(int i) const;
    [[nodiscard]] QString database() const { return _database; }
    [[nodiscard]] int instances() const { return int(_servers.size()); }

    void kill(int i, int signal);
    // Waits for instance i to exit; returns its exit code, -1 for a crash, -2 for no exit.
    int waitForExit(int i);
    // Starts instance i again on its port and waits until it is ready.
    bool restart(int i);
    // Waits until instance i answers /health with 200.
    bool waitUntilReady(int i);
    // Everything instance i has logged so far.
    QByteArray log(int i);

    // The haproxy executable, or empty.
    [[nodiscard]] static QString findHaproxy();

private:
    void _startInstance(int i);
    bool _startBalancer();

    Options _options;
    QTemporaryDir _dir;
    std::unique_ptr<PostgresCluster> _postgres;
    QString _database;
    std::vector<std::unique_ptr<QProcess>> _servers;
    std::vector<quint16> _ports;
    std::vector<QByteArray> _logs;
    QProcess _balancer;
    quint16 _balancerPort = 0;
    QString _whyNot;
    bool _missingSoftware = false;
};

} // namespace kavex::server::testing
