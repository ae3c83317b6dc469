// SPDX-License-Identifier: MIT
#include "infrastructure/api/QueryApi.h"

#include "core/Errors.h"

#include <socketio/JsonReader.h>

namespace kavex {

QueryApi::QueryApi(QString baseUrl, std::chrono::milliseconds answerIdleTimeout)
    : _baseUrl(std::move(baseUrl))
    , _answerIdleTimeout(answerIdleTimeout) {}

QUrl QueryApi::socketAddress(const QString& baseUrl) {
    QString address = baseUrl;
    if (address.startsWith(QLatin1String("https://"))) {
        address.replace(0, 8, QStringLiteral("wss://"));
    } else if (address.startsWith(QLatin1String("http://"))) {
        address.replace(0, 7, QStringLiteral("ws://"));
    }
    return QUrl(address);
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
    if (!request.history.isEmpty()) {
        sio::Array history;
        history.reserve(request.history.size());
        for (const MessageResponseDto& pair : request.history) {
            // The pair's own ordered JSON form, read back into the channel's ordered value.
            sio::Decoded<sio::Value> item = sio::JsonReader::read(pair.toJson());
            if (!item) {
                throw FormatError(QStringLiteral("History pair %1 cannot be sent: %2")
                                      .arg(pair.id)
                                      .arg(item.error));
            }
            history.push_back(std::move(*item.value));
        }
        body.emplace_back(QStringLiteral("history"), std::move(history));
    }
    return sio::Object{{QStringLiteral("body"), std::move(body)}};
}

QueryApi::Connection QueryApi::query(const MessageRequestDto& request) {
    sio::Value argument = queryArgument(request);
    Connection connection(new sio::Client(socketAddress(_baseUrl)),
                          [](sio::Client* client) { client->deleteLater(); });
    _current = connection;
    connection->emitEvent(QStringLiteral("/query"), {std::move(argument)});
    return connection;
}

void QueryApi::cancelRequest() {
    if (_current) {
        _current->emitEvent(QStringLiteral("/query/abort"));
    }
}

} // namespace kavex
