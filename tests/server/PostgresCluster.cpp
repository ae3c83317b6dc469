// SPDX-License-Identifier: MIT
#include "PostgresCluster.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavex::server::testing {

namespace {

// Sets up a throwaway PostgreSQL server on a loopback port for tests. The constructor does all the
// work in order: find the binaries, prepare the data folder, run initdb, start the server. Each
// failure leaves a reason in _whyNot and _running false, so a caller must check that before asking
// for a database. All tools go through _run(), which switches to the user "nobody" under root
// because PostgreSQL refuses to run as root.
QString findBinaries() {
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Tries the last name first: with folders 14, 15 and 16 it starts at 16.
    std::reverse(versions.begin(), versions.end());
    for (const QString& version : versions) {
        const QString bin = root.filePath(version + QStringLiteral("/bin"));
        // Both server tools are required, so a folder holding only the client tools is passed
        // over.
        if (QFile::exists(bin + QStringLiteral("/initdb")) &&
            QFile::exists(bin + QStringLiteral("/pg_ctl"))) {
            return bin;
        }
    }
    return {};
}

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Longer than the 30 seconds pg_ctl is given below, so pg_ctl can report its own timeout first.
constexpr int kCommandTimeoutMs = 60000;

} // namespace

PostgresCluster::PostgresCluster() {
    _bin = findBinaries();
    if (_bin.isEmpty()) {
        _whyNot = QStringLiteral("PostgreSQL is not installed (no /usr/lib/postgresql/*/bin)");
        return;
    }
    _data = _dir.filePath(QStringLiteral("data"));
    QDir().mkpath(_data);
    // Under root the tools run as "nobody", who must be able to enter the temporary folder and has
    // to own the data folder for initdb to accept it.
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) {
            _whyNot = QStringLiteral("running as root and there is no user \"nobody\"");
            return;
        }
        ::chmod(QFile::encodeName(_dir.path()).constData(), 0755);
        if (::chown(QFile::encodeName(_data).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
            _whyNot = QStringLiteral("cannot hand the data folder to \"nobody\"");
            return;
        }
    }
    QString output;
    // With trust there is no password, which is why the addresses from newDatabase() carry none.
    // The superuser name given here is used there again.
    if (!_run({_bin + QStringLiteral("/initdb"), QStringLiteral("-D"), _data, QStringLiteral("-U"),
               QStringLiteral("kavex"), QStringLiteral("-A"), QStringLiteral("trust"),
               QStringLiteral("--no-sync"), QStringLiteral("-E"), QStringLiteral("UTF8")},
              &output)) {
        _whyNot = QStringLiteral("initdb failed: ") + output.right(400);
        return;
    }
    _port = freePort();
    // The Unix socket goes into the data folder, since the default place may not be writable for
    // this user. Turning fsync off trades durability for speed, which data made for one run can
    // afford.
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 "
                                           "-c fsync=off -c max_connections=50")
                                .arg(_port)
                                .arg(_data);
    // With -w the command returns only once the server accepts connections, and -l sends the
    // server's output to a file instead of the pipe read by _run().
    if (!_run({_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), _data, QStringLiteral("-o"),
               options, QStringLiteral("-l"), _data + QStringLiteral("/log"), QStringLiteral("-w"),
               QStringLiteral("-t"), QStringLiteral("30"), QStringLiteral("start")},
              &output)) {
        _whyNot = QStringLiteral("pg_ctl start failed: ") + output.right(400);
        return;
    }
    // Set only after a complete start, so stop() has nothing to do after any earlier return.
    _running = true;
}

PostgresCluster::~PostgresCluster() {
    stop();
}

// May be called before the destructor, which then finds _running false and does nothing. Immediate
// mode skips the orderly shutdown, as the data is not needed again.
void PostgresCluster::stop() {
    if (_running) {
        _run({_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), _data, QStringLiteral("-m"),
              QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
        _running = false;
    }
}

QString PostgresCluster::newDatabase() {
    // Counted up before use, so the names run kavex_test_1, kavex_test_2 and tests do not share
    // tables.
    const QString name = QStringLiteral("kavex_test_%1").arg(++_databases);
    // CREATE DATABASE needs an existing database to connect to; initdb always makes "postgres".
    _run({_bin + QStringLiteral("/psql"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
          QStringLiteral("-p"), QString::number(_port), QStringLiteral("-U"),
          QStringLiteral("kavex"), QStringLiteral("-d"), QStringLiteral("postgres"),
          QStringLiteral("-c"), QStringLiteral("CREATE DATABASE ") + name});
    return QStringLiteral("postgresql://kavex@127.0.0.1:%1/%2").arg(_port).arg(name);
}

bool PostgresCluster::_run(const QStringList& command, QString* output) const {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The caller's current folder may be closed to "nobody", so the tools start in one that is
    // open to them.
    process.setWorkingDirectory(_dir.path());
    if (::geteuid() == 0) {
        // The -- ends runuser's own options, so that -D and the rest reach the command.
        process.start(
            QStringLiteral("runuser"),
            QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")} +
                command);
    } else {
        process.start(command.front(), command.mid(1));
    }
    const bool finished = process.waitForFinished(kCommandTimeoutMs);
    if (output) {
        *output = QString::fromLocal8Bit(process.readAll());
    }
    // A timeout, a crash and a non-zero exit code all count as failure; the output was read before
    // this, so the caller can quote it.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace kavex::server::testing
