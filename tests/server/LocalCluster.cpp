// SPDX-License-Identifier: MIT
#include "LocalCluster.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>

#include <csignal>

namespace kavex::server::testing {

namespace {

// Brings up a database, several server processes and HAProxy for tests, and takes them down again.
// start() goes in stages: look for the software, start PostgreSQL, write the settings, choose the
// ports, start the instances, wait for each, then start the balancer. The first stage that fails
// stores its reason in _whyNot and ends the start. The servers, ports and logs are parallel
// vectors sharing the index i, and start() fills them, so the calls that take an index are valid
// only afterwards.
constexpr int kReadyTimeoutMs = 30000;
constexpr int kPollMs = 100;

// Listening on port 0 makes the system pick an unused port; the probe releases it on return so the
// process started later can bind it.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Waits in an event loop rather than sleeping, so process output and state changes are still
// handled meanwhile.
void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Answers the HTTP status, or 0 when there was no HTTP answer, as with a refused connection or
// after five seconds of silence. The missing attribute converts to 0.
int healthStatus(const QString& origin) {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(origin + QStringLiteral("/health"))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

bool waitForHealth(const QString& origin, const QProcess* process) {
    // Only the pauses are counted: 30000 / 100 gives up to 300 attempts, and time spent inside
    // slow requests comes on top.
    for (int waited = 0; waited < kReadyTimeoutMs; waited += kPollMs) {
        if (healthStatus(origin) == 200) {
            return true;
        }
        // A process that has ended will not become healthy, so its failure is told at once instead
        // of after the full time.
        if (process && process->state() == QProcess::NotRunning) {
            return false;
        }
        pause(kPollMs);
    }
    return false;
}

// The shipped configuration with this run's listening address and instances.
QString balancerConfig(const QString& shipped, quint16 port, const QStringList& servers) {
    static const QRegularExpression bind(QStringLiteral("^\\s*bind\\s"));
    // The word must open the line and be followed by white space, so neither default-server nor
    // server-template lines match.
    static const QRegularExpression server(QStringLiteral("^\\s*server\\s"));
    QStringList lines;
    bool serversWritten = false;
    for (const QString& line : shipped.split(u'\n')) {
        if (bind.match(line).hasMatch()) {
            lines.append(QStringLiteral("    bind 127.0.0.1:%1").arg(port));
        } else if (server.match(line).hasMatch()) {
            // This run's whole list goes where the first server line stood, and later ones are
            // dropped. Two shipped lines with three instances therefore become three lines.
            if (!serversWritten) {
                lines.append(servers);
                serversWritten = true;
            }
        } else {
            lines.append(line);
        }
    }
    return lines.join(u'\n') + u'\n';
}

} // namespace

LocalCluster::LocalCluster(Options options)
    : _options(std::move(options)) {}

// Stops the balancer first, then the instances. The database goes last, because _postgres is
// declared before _servers and members are destroyed in reverse order.
LocalCluster::~LocalCluster() {
    if (_balancer.state() != QProcess::NotRunning) {
        _balancer.kill();
        _balancer.waitForFinished(5000);
    }
    for (auto& server : _servers) {
        if (server->state() != QProcess::NotRunning) {
            server->kill();
            server->waitForFinished(5000);
        }
    }
}

QString LocalCluster::findHaproxy() {
    QString found = QStandardPaths::findExecutable(QStringLiteral("haproxy"));
    if (found.isEmpty()) {
        // The system folders are often not on an ordinary user's PATH, so they are searched
        // separately.
        found = QStandardPaths::findExecutable(
            QStringLiteral("haproxy"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    }
    return found;
}

bool LocalCluster::start() {
    if (findHaproxy().isEmpty()) {
        _whyNot = QStringLiteral("HAProxy is not installed (no haproxy on PATH or in /usr/sbin)");
        _missingSoftware = true;
        return false;
    }
    _postgres = std::make_unique<PostgresCluster>();
    if (!_postgres->isRunning()) {
        _whyNot = _postgres->whyNot();
        // Relies on the wording of PostgresCluster's message: without "not installed" in it, the
        // case counts as a failure rather than as missing software.
        _missingSoftware = _whyNot.contains(QLatin1String("not installed"));
        return false;
    }
    _database = _postgres->newDatabase();
    QFile settings(_dir.filePath(QStringLiteral("settings.json")));
    if (!settings.open(QIODevice::WriteOnly)) {
        _whyNot = QStringLiteral("cannot write the instances' settings");
        return false;
    }
    settings.write(QStringLiteral(R"({"answerSaveIntervalMs": %1})")
                       .arg(_options.answerSaveIntervalMs)
                       .toUtf8());
    settings.close();
    // Chosen before any instance starts, because origin() goes into their environment.
    _balancerPort = freePort();
    // All entries exist before the first process runs, so a log handler finds its slot whenever
    // output arrives.
    for (int i = 0; i < _options.instances; ++i) {
        _ports.push_back(freePort());
        _logs.emplace_back();
        _servers.push_back(std::make_unique<QProcess>());
    }
    // All at once, as a deployment starts them: the schema is made by exactly one.
    for (int i = 0; i < _options.instances; ++i) {
        _startInstance(i);
    }
    for (int i = 0; i < _options.instances; ++i) {
        if (!waitUntilReady(i)) {
            // Only the last 600 bytes are quoted, where the cause of a failed start is likeliest
            // to be.
            _whyNot = QStringLiteral("instance %1 did not become ready: %2")
                          .arg(i)
                          .arg(QString::fromUtf8(log(i).right(600)));
            return false;
        }
    }
    return _startBalancer();
}

void LocalCluster::_startInstance(int i) {
    QProcess& server = *_servers.at(size_t(i));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KAVEX_SERVER_CONFIG"),
                       _dir.filePath(QStringLiteral("settings.json")));
    // Keeps the configuration folder of the user running the tests out of play.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), _dir.path());
    // Each instance gets a data folder of its own, such as kavex1 for i = 0, and finds it again
    // after a restart.
    environment.insert(QStringLiteral("KAVEX_SERVER_DATA_DIR"), _dir.filePath(instanceName(i)));
    environment.insert(QStringLiteral("KAVEX_SERVER_INSTANCE"), instanceName(i));
    // The balancer's address, not the instance's own, since clients come in through the balancer.
    environment.insert(QStringLiteral("KAVEX_SERVER_PUBLIC_ORIGIN"), origin());
    // HAProxy reaches the instances from loopback and names each client in X-Forwarded-For.
    environment.insert(QStringLiteral("KAVEX_SERVER_TRUSTED_PROXIES"), QStringLiteral("127.0.0.1"));
    environment.insert(QStringLiteral("KAVEX_SERVER_DEMO_DELAY_MS"),
                       QString::number(_options.demoDelayMs));
    environment.insert(QStringLiteral("KAVEX_SERVER_SHUTDOWN_GRACE_MS"),
                       QString::number(_options.shutdownGraceMs));
    server.setProcessEnvironment(environment);
    // A restart reuses the same QProcess; without this, every restart would add another log
    // handler.
    QObject::disconnect(&server, nullptr, nullptr, nullptr);
    QObject::connect(&server, &QProcess::readyReadStandardError, &server, [this, i] {
        _logs.at(size_t(i)) += _servers.at(size_t(i))->readAllStandardError();
    });
    server.start(_options.serverBinary, {QStringLiteral("--listen"),
                                         QStringLiteral("127.0.0.1:%1").arg(_ports.at(size_t(i))),
                                         QStringLiteral("--database"), _database});
}

bool LocalCluster::_startBalancer() {
    QFile shipped(_options.haproxyConfig);
    if (!shipped.open(QIODevice::ReadOnly)) {
        _whyNot = QStringLiteral("cannot read ") + _options.haproxyConfig;
        return false;
    }
    QStringList servers;
    for (int i = 0; i < instances(); ++i) {
        servers.append(QStringLiteral("    server %1 127.0.0.1:%2")
                           .arg(instanceName(i))
                           .arg(_ports.at(size_t(i))));
    }
    // The adapted copy goes into the temporary folder, so the shipped file is only read.
    const QString path = _dir.filePath(QStringLiteral("haproxy.cfg"));
    QFile config(path);
    if (!config.open(QIODevice::WriteOnly)) {
        _whyNot = QStringLiteral("cannot write the balancer's configuration");
        return false;
    }
    config.write(
        balancerConfig(QString::fromUtf8(shipped.readAll()), _balancerPort, servers).toUtf8());
    config.close();
    // Merged, so the message below can quote whatever HAProxy printed on either channel.
    _balancer.setProcessChannelMode(QProcess::MergedChannels);
    _balancer.setWorkingDirectory(_dir.path());
    // The -db option keeps HAProxy in the foreground, so _balancer follows the real process and
    // can stop it.
    _balancer.start(findHaproxy(), {QStringLiteral("-db"), QStringLiteral("-f"), path});
    if (!waitForHealth(origin(), &_balancer)) {
        _whyNot = QStringLiteral("HAProxy did not answer: ") +
                  QString::fromLocal8Bit(_balancer.readAll().right(600));
        return false;
    }
    return true;
}

QString LocalCluster::origin() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(_balancerPort);
}

QString LocalCluster::instanceOrigin(int i) const {
    return QStringLiteral("http://127.0.0.1:%1").arg(_ports.at(size_t(i)));
}

// Counts from 1, so instance 0 is kavex1. The environment and the balancer's server lines both
// take the name from here.
QString LocalCluster::instanceName(int i) const {
    return QStringLiteral("kavex%1").arg(i + 1);
}

// Returns without waiting for the effect; waitForExit() does that.
void LocalCluster::kill(int i, int signal) {
    ::kill(pid_t(_servers.at(size_t(i))->processId()), signal);
}

int LocalCluster::waitForExit(int i) {
    QProcess& server = *_servers.at(size_t(i));
    // waitForFinished() answers false for a process that has already exited.
    if (server.state() != QProcess::NotRunning && !server.waitForFinished(kReadyTimeoutMs)) {
        return -2;
    }
    // Death by a signal such as SIGKILL counts as a crash, for which the exit code has no meaning.
    return server.exitStatus() == QProcess::NormalExit ? server.exitCode() : -1;
}

// Refuses while the old process is still running, so call waitForExit() first. Port, data folder
// and collected log stay the same.
bool LocalCluster::restart(int i) {
    if (_servers.at(size_t(i))->state() != QProcess::NotRunning) {
        return false;
    }
    _startInstance(i);
    return waitUntilReady(i);
}

bool LocalCluster::waitUntilReady(int i) {
    return waitForHealth(instanceOrigin(i), _servers.at(size_t(i)).get());
}

QByteArray LocalCluster::log(int i) {
    // Takes what is buffered but not yet handled by the signal. Reading empties the buffer, so no
    // byte is added twice.
    _logs.at(size_t(i)) += _servers.at(size_t(i))->readAllStandardError();
    return _logs.at(size_t(i));
}

} // namespace kavex::server::testing
