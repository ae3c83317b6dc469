// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kavex::test {

// A kavex-server child on a free loopback port, with its SQLite database and home in a
// throw-away directory, for the end-to-end tests of the application.
class ServerProcess {
public:
    ~ServerProcess();

    // Starts `binary` with demo answers paced at `demoDelayMs` per fragment and returns once
    // the port accepts connections; false when the server did not start or never listened.
    bool start(const QString& binary, int demoDelayMs);
    void stop();

    // "http://127.0.0.1:<port>", valid once start() succeeded.
    QString origin() const { return _origin; }

private:
    QTemporaryDir _data;
    QProcess _process;
    QString _origin;
};

} // namespace kavex::test
