// SPDX-License-Identifier: MIT
#pragma once

#include "infrastructure/dto/MessageRequestDto.h"

#include <QString>

#include <chrono>
#include <memory>
#include <socketio/Client.h>

namespace kavex {

// Sends each question on a connection of its own and lets the caller attach the answer
// handlers ("response", "end", "aborted") to it. Only the newest connection can be asked
// to stop.
class QueryApi {
public:
    using Connection = std::shared_ptr<sio::Client>;

    // `baseUrl`: the backend origin; `answerIdleTimeout`: how long an answer may stay silent.
    QueryApi(QString baseUrl, std::chrono::milliseconds answerIdleTimeout);

    // Opens a new connection and emits "/query" on it (buffered until it is open). The
    // caller closes it with disconnect(), destroy(), dispose() on "end" or "aborted".
    // Connections are deleted on the event loop, so dropping the last reference from
    // inside one of its own handlers is safe.
    Connection query(const MessageRequestDto& request);
    // Emits "/query/abort" on the newest connection, if there is one.
    void cancelRequest();
    // How long an answer may hear nothing before it counts as lost.
    [[nodiscard]] std::chrono::milliseconds answerIdleTimeout() const { return _answerIdleTimeout; }

    // The streaming address for a backend origin: "https://" becomes "wss://", "http://"
    // (loopback only) becomes "ws://".
    [[nodiscard]] static QUrl socketAddress(const QString& baseUrl);
    // The single "/query" argument: {"body": {…}} with its keys in their fixed order.
    [[nodiscard]] static sio::Value queryArgument(const MessageRequestDto& request);

private:
    // An earlier pair as the channel's value, with the keys of its JSON form in their order.
    [[nodiscard]] static sio::Value historyPair(const MessageResponseDto& pair);

    QString _baseUrl;
    std::chrono::milliseconds _answerIdleTimeout;
    Connection _current;
};

} // namespace kavex
