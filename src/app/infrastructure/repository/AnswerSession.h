// SPDX-License-Identifier: MIT
#pragma once

#include "core/StreamController.h"
#include "domain/model/MessageResponse.h"
#include "infrastructure/api/QueryApi.h"

#include <QTimer>

#include <chrono>
#include <functional>

namespace kavex {

// One question on its own connection: turns the channel's events into growing answer
// records and ends the stream on "end", "aborted", a refusal ("response" of type
// "error"), a connection that fails first, or a backend that stays silent too long.
class AnswerSession : public std::enable_shared_from_this<AnswerSession> {
public:
    AnswerSession(QString prompt, std::function<void()> onAborted,
                  std::chrono::milliseconds idleTimeout);

    void attach(QueryApi::Connection connection);
    [[nodiscard]] Stream<MessageResponse> stream() const { return _answers.stream(); }
    // For a failure before the connection exists (building or emitting the query).
    void fail(std::exception_ptr error);

    // "response" payload handling; public for tests of the event rules.
    void onResponse(const sio::Value& payload);

private:
    void finish();
    void closeConnection();

    QString _prompt;
    std::function<void()> _onAborted;
    StreamController<MessageResponse> _answers;
    QueryApi::Connection _connection;
    QTimer _idle;
    QString _text;
    qint64 _messageId = 0;
    bool _finished = false;
};

} // namespace kavex
