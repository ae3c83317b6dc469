// SPDX-License-Identifier: MIT
#include "infrastructure/api/QueryApi.h"

namespace kavex {

// Turns a question into a "/query" event on a new Socket.IO connection and keeps that connection
// so that it can be told to abort. The query method builds the argument, opens the client at the
// streaming address and hands the shared connection to the caller, who attaches the handlers. The
// idle timeout is only stored here for callers to read; no timer runs in this class.
QueryApi::QueryApi(QString baseUrl, std::chrono::milliseconds answerIdleTimeout)
    : _baseUrl(std::move(baseUrl))
    , _answerIdleTimeout(answerIdleTimeout) {}

QUrl QueryApi::socketAddress(const QString& baseUrl) {
    QString address = baseUrl;
    // The match is case-sensitive, and 8 and 7 are the lengths of the two prefixes. An address
    // with neither prefix passes through unchanged.
    if (address.startsWith(QLatin1String("https://"))) {
        address.replace(0, 8, QStringLiteral("wss://"));
    } else if (address.startsWith(QLatin1String("http://"))) {
        address.replace(0, 7, QStringLiteral("ws://"));
    }
    return QUrl(address);
}

sio::Value QueryApi::historyPair(const MessageResponseDto& pair) {
    // Stays default-constructed when the pair has no chat; the "chatInfo" key is sent either way.
    sio::Value chat;
    if (pair.chatInfo) {
        chat = sio::Object{
            {QStringLiteral("id"), pair.chatInfo->id},
            {QStringLiteral("name"), pair.chatInfo->name},
            {QStringLiteral("createdAt"), pair.chatInfo->createdAt},
            {QStringLiteral("updatedAt"), pair.chatInfo->updatedAt},
        };
    }
    return sio::Object{
        {QStringLiteral("id"), pair.id},
        {QStringLiteral("question"), pair.question},
        {QStringLiteral("response"), pair.response},
        {QStringLiteral("image_url"), pair.imageUrl ? sio::Value(*pair.imageUrl) : sio::Value()},
        {QStringLiteral("chatInfo"), std::move(chat)},
    };
}

sio::Value QueryApi::queryArgument(const MessageRequestDto& request) {
    sio::Object body{
        {QStringLiteral("prompt"), request.prompt},
        {QStringLiteral("model"), request.model},
        {QStringLiteral("userId"), request.userId},
        {QStringLiteral("chatId"),
         request.chatId ? sio::Value(*request.chatId) : sio::Value(nullptr)},
        {QStringLiteral("sourceType"), request.sourceType},
    };
    if (request.image) {
        // Travels as the packet's binary attachment, with the standard placeholder.
        body.emplace_back(QStringLiteral("file"), request.image->image);
    }
    // An empty history leaves the key out altogether, unlike "chatId", which is sent as null when
    // absent.
    if (!request.history.isEmpty()) {
        sio::Array history;
        history.reserve(request.history.size());
        for (const MessageResponseDto& pair : request.history) {
            history.push_back(historyPair(pair));
        }
        body.emplace_back(QStringLiteral("history"), std::move(history));
    }
    return sio::Object{{QStringLiteral("body"), std::move(body)}};
}

QueryApi::Connection QueryApi::query(const MessageRequestDto& request) {
    sio::Value argument = queryArgument(request);
    Connection connection(new sio::Client(socketAddress(_baseUrl)),
                          [](sio::Client* client) { client->deleteLater(); });
    // Replaces this object's share of the previous connection, which then lives only as long as
    // others hold it. From here on cancelRequest reaches the new one.
    _current = connection;
    connection->emitEvent(QStringLiteral("/query"), {std::move(argument)});
    return connection;
}

void QueryApi::cancelRequest() {
    // Null until the first question. It is not reset when an answer ends, so the abort may go to a
    // connection whose answer is already complete.
    if (_current) {
        _current->emitEvent(QStringLiteral("/query/abort"));
    }
}

} // namespace kavex
