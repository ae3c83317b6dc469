// SPDX-License-Identifier: MIT
#include "support/ServerProcess.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace kavex::test {

namespace {

// Runs the server binary as a child process and waits until it can be reached. start() picks a
// port, points the child's data and home at the temporary directory, then tries to connect until
// the port answers, the child exits or time runs out. stop() ends the child and is also called by
// the destructor. This limit applies separately to launching, to listening and to stopping.
constexpr int kStartTimeoutMs = 10000;

// The probe closes on return, which frees the port for the child.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

ServerProcess::~ServerProcess() {
    stop();
}

bool ServerProcess::start(const QString& binary, int demoDelayMs) {
    const quint16 port = freePort();
    _origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KAVEX_SERVER_DATA_DIR"), _data.path());
    env.insert(QStringLiteral("KAVEX_SERVER_DEMO_DELAY_MS"), QString::number(demoDelayMs));
    env.insert(QStringLiteral("HOME"), _data.path());
    _process.setProcessEnvironment(env);
    _process.start(binary,
                   {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port),
                    QStringLiteral("--database"),
                    QStringLiteral("sqlite:") + _data.filePath(QStringLiteral("db.sqlite"))});
    if (!_process.waitForStarted(kStartTimeoutMs)) {
        return false;
    }
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired() && _process.state() == QProcess::Running) {
        // A new socket for each attempt, so a refused connection leaves no state behind.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(200)) {
            return true;
        }
        QTest::qWait(50);
    }
    return false;
}

void ServerProcess::stop() {
    if (_process.state() == QProcess::NotRunning) {
        return;
    }
    _process.terminate();
    _process.waitForFinished(kStartTimeoutMs);
}

} // namespace kavex::test
