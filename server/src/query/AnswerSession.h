// SPDX-License-Identifier: MIT
#pragma once

#include "providers/Generation.h"
#include "query/QueryRequest.h"
#include "storage/Repository.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <socketio/ServerSocket.h>

namespace kavex::server {

// One question on one connection, from "msg-id" to "end" or "aborted". The pair is
// begun before the first event so that its id is known, saved as the answer grows (so a
// crash keeps what the user saw), completed when the answer ends or is stopped (keeping
// what was produced), and discarded when the provider fails.
class AnswerSession : public QObject {
    Q_OBJECT

public:
    AnswerSession(sio::ServerSocket* socket, Repository& repository, ModelProvider& provider,
                  QueryRequest request, QString upstreamModel, int saveIntervalMs,
                  QObject* parent = nullptr);
    ~AnswerSession() override;

    void start();
    // "/query/abort" or shutdown: keep the partial answer, tell the client "aborted".
    void stop();
    // The client went away: keep the partial answer, tell nobody.
    void abandon();

signals:
    void ended();

private:
    void _onFragment(const QString& text);
    void _onFinished();
    void _onFailed(const QString& message);
    // Stores the answer so far; returns the chat, or nothing when storage failed.
    std::optional<CompletedPair> _store();
    void _emitChat(const CompletedPair& completed);
    void _emitResponse(const QString& type, sio::Value value);
    void _emitError(const QString& code, const QString& message);
    void _saveProgress();
    void _finish(const char* outcome);

    QPointer<sio::ServerSocket> _socket;
    Repository& _repository;
    ModelProvider& _provider;
    QueryRequest _request;
    QString _upstreamModel;
    std::unique_ptr<Generation, void (*)(Generation*)> _generation;
    qint64 _pairId = 0;
    QString _text;
    int _fragments = 0;
    bool _over = false;
    QElapsedTimer _clock;
    QTimer _saveTimer;
};

} // namespace kavex::server
