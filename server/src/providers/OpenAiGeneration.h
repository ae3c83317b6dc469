// SPDX-License-Identifier: MIT
#pragma once

#include "app/ModelConfig.h"
#include "providers/Generation.h"
#include "providers/SseParser.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

class QNetworkReply;

namespace kavex::server {

// One streamed chat completion: turns the event stream into fragments, and time-outs,
// HTTP errors and streams that stop early into failures.
class OpenAiGeneration : public Generation {
public:
    OpenAiGeneration(QNetworkReply* reply, const ProviderConfig& config);
    ~OpenAiGeneration() override;

    void abort() override;

private:
    void _onReadyRead();
    void _onFinished();
    void _onTimeout();
    void _handleEvent(const QByteArray& data);
    void _fail(const QString& message);
    void _stop();

    QPointer<QNetworkReply> _reply;
    QTimer _timer;
    QElapsedTimer _sinceData;
    int _idleTimeoutMs;
    SseParser _parser;
    QByteArray _errorBody;
    bool _streaming = false;
    bool _done = false;
    bool _ended = false;
};

} // namespace kavex::server
