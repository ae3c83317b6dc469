// SPDX-License-Identifier: MIT
#include "NodePeer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

// Runs a Node script as a child process and turns its standard output into JSON objects that a
// test can wait for. The constructor connects the output signals before it starts the process,
// _readLines() cuts the output into lines, and waitFor() searches the collected objects. Output is
// taken in by signal handlers, so the event loop has to run for new lines to appear.
QString NodePeer::nodeProgram() {
    return QStandardPaths::findExecutable(QStringLiteral("node"));
}

NodePeer::NodePeer(const QString& script, const QStringList& arguments,
                   const QList<QPair<QString, QString>>& environment, QObject* parent)
    : QObject(parent) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(KAVEX_NPM_DIR));
    // Inserted last, so the caller's values win over inherited ones and over NODE_PATH.
    for (const auto& [name, value] : environment) {
        env.insert(name, value);
    }
    _process.setProcessEnvironment(env);
    connect(&_process, &QProcess::readyReadStandardOutput, this, &NodePeer::_readLines);
    connect(&_process, &QProcess::readyReadStandardError, this,
            [this] { _errors += QString::fromUtf8(_process.readAllStandardError()); });
    _process.start(nodeProgram(),
                   QStringList{QDir(QStringLiteral(KAVEX_INTEROP_DIR)).filePath(script)} +
                       arguments);
}

NodePeer::~NodePeer() {
    if (_process.state() != QProcess::NotRunning) {
        // End of input comes first and leaves the script two seconds to exit by itself before it
        // is killed.
        _process.closeWriteChannel();
        if (!_process.waitForFinished(2000)) {
            _process.kill();
            _process.waitForFinished(2000);
        }
    }
}

QJsonObject NodePeer::waitFor(const std::function<bool(const QJsonObject&)>& matches,
                              int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // Kept across rounds so each line is tested once; lines received before this call count too.
    qsizetype checked = 0;
    while (true) {
        for (; checked < _lines.size(); ++checked) {
            if (matches(_lines[checked])) {
                return _lines[checked];
            }
        }
        if (deadline.hasExpired() ||
            (_process.state() == QProcess::NotRunning && _process.bytesAvailable() == 0)) {
            return {};
        }
        QTest::qWait(5);
    }
}

void NodePeer::_readLines() {
    _pending += _process.readAllStandardOutput();
    qsizetype end;
    // A chunk may end in mid-line: {"a":1}, a newline and {"b" append one object and leave {"b" in
    // _pending for the next chunk.
    while ((end = _pending.indexOf('\n')) >= 0) {
        const QByteArray line = _pending.left(end);
        _pending.remove(0, end + 1);
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject()) {
            _lines.append(document.object());
        }
    }
}
