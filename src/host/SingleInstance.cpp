// SPDX-License-Identifier: MIT
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

#include <unistd.h>

namespace kavex {

namespace {

// Lets one process own a local socket name and later ones pass it their arguments. The message is
// a compact JSON array on one line, and the answer is kAccepted. A launch calls handOff() first
// and listen() only if that fails; from then on _onConnection() and _onReadable() serve the later
// launches and emit argumentsReceived(). Both ends share the limits here and in the header.
constexpr qsizetype kMaxArgumentLength = 4096;
const QByteArray kAccepted = QByteArrayLiteral("ok\n");

// Overlong arguments are skipped without using up a place: of 40 arguments with two overlong ones
// at the front, the third to the 34th are kept.
QStringList bounded(const QStringList& arguments) {
    QStringList kept;
    for (const QString& argument : arguments) {
        if (kept.size() == SingleInstance::kMaxArguments) {
            break;
        }
        if (argument.size() <= kMaxArgumentLength) {
            kept << argument;
        }
    }
    return kept;
}

} // namespace

SingleInstance::SingleInstance(QString key, QObject* parent)
    : QObject(parent) {
    // A short hashed name keeps within the socket path limit whatever the key holds.
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString name = QStringLiteral("kavex-%1").arg(QString::fromLatin1(hash));
    // With a runtime folder the name is a full path in it; without one the bare name is left for
    // Qt to place.
    _serverName = directory.isEmpty() ? name : QDir(directory).filePath(name);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultKey() {
    const QString override =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("KAVEX_INSTANCE_KEY"));
    if (!override.isEmpty()) {
        return override;
    }
    return QStringLiteral("kavex-user-%1").arg(getuid());
}

bool SingleInstance::handOff(const QStringList& arguments) const {
    QLocalSocket socket;
    socket.connectToServer(_serverName);
    if (!socket.waitForConnected(kTimeoutMs)) {
        return false;
    }
    QByteArray message = QJsonDocument(QJsonArray::fromStringList(bounded(arguments)))
                             .toJson(QJsonDocument::Compact);
    message.append('\n');
    socket.write(message);
    if (!socket.waitForBytesWritten(kTimeoutMs)) {
        return false;
    }
    QByteArray reply;
    // The reply may come in pieces, so reading goes on until three bytes are there or a wait
    // fails. A connection without the full reply counts as not handed off.
    while (reply.size() < kAccepted.size() && socket.waitForReadyRead(kTimeoutMs)) {
        reply += socket.readAll();
    }
    return reply.startsWith(kAccepted);
}

bool SingleInstance::listen() {
    if (_server != nullptr) {
        // The server object stays after a failed attempt, so a repeated call reports that result
        // and does not try again.
        return _server->isListening();
    }
    QLocalSocket probe;
    probe.connectToServer(_serverName);
    // A quarter of the usual wait, 500 ms, before the name is taken to be free.
    if (probe.waitForConnected(kTimeoutMs / 4)) {
        probe.abort();
        return false; // a live instance holds the name
    }
    // Nobody answers: a name still there is left over from a run that did not clean up.
    // (Listening with access options would also replace it silently, live or not.)
    QLocalServer::removeServer(_serverName);
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(_serverName)) {
        return false;
    }
    connect(_server, &QLocalServer::newConnection, this, &SingleInstance::_onConnection);
    return true;
}

bool SingleInstance::isListening() const {
    return _server != nullptr && _server->isListening();
}

void SingleInstance::_onConnection() {
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        // Each socket is deleted once it disconnects, which also cancels its timer below, as the
        // socket is the timer's context.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _onReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never finishes its message is dropped.
        QTimer::singleShot(kTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void SingleInstance::_onReadable(QLocalSocket* socket) {
    if (socket->bytesAvailable() > kMaxMessageBytes) {
        socket->abort();
        return;
    }
    // Without a newline yet the bytes stay buffered, and the next readyRead looks at the whole
    // message again.
    if (!socket->canReadLine()) {
        return;
    }
    const QByteArray line = socket->readLine(kMaxMessageBytes);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        socket->abort();
        return;
    }
    QStringList arguments;
    for (const QJsonValue& value : document.array()) {
        if (value.isString()) {
            arguments << value.toString();
        }
    }
    // The answer goes out before the signal, so the other launch need not wait for what the
    // listeners do.
    socket->write(kAccepted);
    socket->flush();
    socket->disconnectFromServer();
    emit argumentsReceived(bounded(arguments));
}

} // namespace kavex
