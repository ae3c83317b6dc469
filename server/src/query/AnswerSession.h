// SPDX-License-Identifier: MIT
#pragma once

#include "providers/Generation.h"
#include "query/QueryRequest.h"
#include "storage/Repository.h"
#include "storage/StorageWorker.h"

#include <QElapsedTimer>
#include <QPointer>

#include <socketio/ServerSocket.h>

namespace kavex::server {

class StorageWorker;

// One question on one connection, from "msg-id" to "end" or "aborted". The pair is
// begun before the first event so that its id is known, saved as the answer grows (the
// service writes down every takeProgress(), so a crash keeps what the user saw), completed when the
// answer ends or is stopped (keeping what was produced), and discarded when the provider fails.
// Storage runs on its own thread: each step waits for its reply, and the "chat" that tells
// the client its pair is kept comes only once the pair is committed. ended() comes once
// the last write is done, so that nobody sees an ended answer that is not yet stored.
class AnswerSession : public QObject {
    Q_OBJECT

public:
    AnswerSession(sio::ServerSocket* socket, StorageWorker& storage, ModelProvider& provider,
                  QueryRequest request, QString upstreamModel, QObject* parent = nullptr);
    ~AnswerSession() override;

    void start();
    // "/query/abort" or shutdown: keep the partial answer, tell the client "aborted".
    void stop();
    // The client went away: keep the partial answer, tell nobody.
    void abandon();
    // The answer so far when it grew since the last call, to be written down.
    [[nodiscard]] std::optional<AnswerProgress> takeProgress();

signals:
    void ended();

private:
    void _onFragment(const QString& text);
    void _onFinished();
    void _onFailed(const QString& message);
    void _onBegun(StorageResult<qint64> begun);
    // Stores the answer so far, then hands over the chat, or nothing when storage failed.
    void _store(std::function<void(std::optional<CompletedPair>)> then);
    void _end(const char* outcome);
    void _emitChat(const CompletedPair& completed);
    void _emitResponse(const QString& type, sio::Value value);
    void _emitError(const QString& code, const QString& message);
    void _finish(const char* outcome);

    QPointer<sio::ServerSocket> _socket;
    StorageWorker& _storage;
    ModelProvider& _provider;
    QueryRequest _request;
    QString _upstreamModel;
    std::unique_ptr<Generation, void (*)(Generation*)> _generation;
    qint64 _pairId = 0;
    QString _text;
    int _fragments = 0;
    bool _over = false;
    // The pair is being begun: a stop or a departure waits for it.
    bool _beginning = false;
    enum class Pending { None, Stop, Abandon } _pending = Pending::None;
    QElapsedTimer _clock;
    bool _grown = false;
};

} // namespace kavex::server
