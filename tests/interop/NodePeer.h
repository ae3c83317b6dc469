// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <functional>

// One Node script of this folder run as a child process, with the reference packages on
// its module path. Each line it prints is a JSON object; the process ends with this object.
class NodePeer : public QObject {
    Q_OBJECT

public:
    // Empty when node is not installed.
    [[nodiscard]] static QString nodeProgram();

    NodePeer(const QString& script, const QStringList& arguments,
             const QList<QPair<QString, QString>>& environment = {}, QObject* parent = nullptr);
    ~NodePeer() override;

    // Waits (running the event loop) for a line that matches; answers it, or an empty object.
    QJsonObject waitFor(const std::function<bool(const QJsonObject&)>& matches, int timeoutMs);
    [[nodiscard]] const QList<QJsonObject>& lines() const { return _lines; }
    [[nodiscard]] QProcess& process() { return _process; }
    [[nodiscard]] QString errors() const { return _errors; }

private:
    void _readLines();

    QProcess _process;
    QByteArray _pending;
    QList<QJsonObject> _lines;
    QString _errors;
};
