// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace kavex::server::testing {

// A throw-away PostgreSQL server on a loopback port, in a temporary folder, for one test
// run. Uses the Debian packages' initdb and pg_ctl; as root it runs them as "nobody",
// since PostgreSQL refuses to run as root.
class PostgresCluster {
public:
    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // False with a reason when PostgreSQL cannot run here.
    [[nodiscard]] bool isRunning() const { return _running; }
    [[nodiscard]] QString whyNot() const { return _whyNot; }
    // postgresql://kavex@127.0.0.1:PORT/NAME, a fresh database per call.
    [[nodiscard]] QString newDatabase();
    // Stops the server at once, as a crash of the database machine would.
    void stop();

private:
    bool _run(const QStringList& command, QString* output = nullptr) const;

    QTemporaryDir _dir;
    QString _bin;
    QString _data;
    quint16 _port = 0;
    bool _running = false;
    QString _whyNot;
    int _databases = 0;
};

} // namespace kavex::server::testing
