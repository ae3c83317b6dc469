// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace kavex {

// One Kavex per user session. A second launch hands its arguments to the running one over
// a local socket and leaves; the running one brings its window forward and takes the links.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kMaxMessageBytes = 64 * 1024;
    static constexpr int kMaxArguments = 32;
    static constexpr int kTimeoutMs = 2000;

    // `key` names the session's instance; see defaultKey().
    explicit SingleInstance(QString key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Per user; KAVEX_INSTANCE_KEY replaces it (tests, side-by-side set-ups).
    [[nodiscard]] static QString defaultKey();

    // True when a running instance took the arguments. Waits at most kTimeoutMs.
    [[nodiscard]] bool handOff(const QStringList& arguments) const;
    // Becomes the running instance; false when another one holds the name.
    bool listen();
    [[nodiscard]] bool isListening() const;
    [[nodiscard]] QString serverName() const { return _serverName; }

signals:
    // Arguments of a later launch, already bounded in count and length.
    void argumentsReceived(const QStringList& arguments);

private:
    void _onConnection();
    void _onReadable(QLocalSocket* socket);

    QString _serverName;
    QLocalServer* _server = nullptr;
};

} // namespace kavex
