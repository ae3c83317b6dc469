// SPDX-License-Identifier: MIT
#pragma once

#include "app/ServerConfig.h"
#include "guard/Guards.h"
#include "http/TrustedProxies.h"
#include "storage/Repository.h"

#include <QHttpServerResponse>

class QHttpServer;
class QHttpServerRequest;

namespace kavex::server {

// The REST endpoints the client calls: chats, stored pairs, models, profile,
// configuration, feedback, and the pictures of stored questions.
class RestApi {
public:
    RestApi(QHttpServer& http, Repository& repository, const ServerConfig& config,
            QString publicOrigin, Guards& guards);

    // The address a stored picture is served at.
    [[nodiscard]] QString imageUrl(const QString& imageId) const;

private:
    void _routeChats(QHttpServer& http);
    // The chat routes, one handler each.
    QHttpServerResponse _listChats(const QString& userId, const QHttpServerRequest& request);
    QHttpServerResponse _listPairs(const QString& chatId, const QHttpServerRequest& request);
    QHttpServerResponse _createChat(const QHttpServerRequest& request);
    QHttpServerResponse _renameChat(const QString& chatId, const QHttpServerRequest& request);
    QHttpServerResponse _removeChat(const QString& chatId, const QHttpServerRequest& request);
    void _routeService(QHttpServer& http);
    // The user a client's id stands for; an id that stands for nobody counts as a miss.
    std::optional<QString> _user(const QString& clientId, const QHostAddress& address);
    // The 429 answer when the address has guessed too much.
    [[nodiscard]] std::optional<QHttpServerResponse> _throttled(const QHostAddress& address);

    Repository& _repository;
    const ServerConfig& _config;
    TrustedProxies _proxies;
    QString _publicOrigin;
    Guards& _guards;
};

} // namespace kavex::server
